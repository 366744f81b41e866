#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"

namespace zel {

class Object;

// Every object that one scene-stream load created, each held by one counted reference, in
// reading order. Raw links between loaded objects (a controller's object, an effect's target)
// stay valid as long as this holder lives, whatever the counted links do; the holder of a
// loaded graph keeps it beside the graph's root and drops both together, which frees every
// object of the load. The loader cuts the loops of controller links; loops that a graph may
// hold while it is used (effect nodes referring to one another, an IK joint whose controller
// is the IK controller that holds it) are cut here, when the graph goes.
class LoadedObjects {
 public:
  explicit LoadedObjects(std::vector<ObjectRef> objects);
  LoadedObjects(const LoadedObjects&) = delete;
  LoadedObjects& operator=(const LoadedObjects&) = delete;
  ~LoadedObjects();

  int32_t GetCount() const { return static_cast<int32_t>(m_objects.size()); }
  // Object i in reading order, null outside the list.
  Object* Get(int32_t index) const;

 private:
  // Cuts the counted links that lie on loops among the loaded objects (Object::CutLoopLinks),
  // so that dropping the references here frees every one of them.
  void CutLoops();

  std::vector<ObjectRef> m_objects;
};

}  // namespace zel
