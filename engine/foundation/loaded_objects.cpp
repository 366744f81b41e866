#include "engine/foundation/loaded_objects.h"

#include "engine/foundation/object.h"

namespace zel {

LoadedObjects::LoadedObjects(std::vector<ObjectRef> objects) : m_objects(std::move(objects)) {}

// Released first to last: a chain loaded in order then goes one object at a time.
LoadedObjects::~LoadedObjects() {
  for (ObjectRef& object : m_objects) object = nullptr;
}

Object* LoadedObjects::Get(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_objects.size()) return nullptr;
  return m_objects[static_cast<size_t>(index)].Get();
}

}  // namespace zel
