#include "engine/scene/reference_walk.h"

#include <unordered_set>

#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"

namespace zel {

namespace {

// References being registered inside one another (main thread only).
int32_t g_registering = 0;

}  // namespace

void ReferenceWalk::Register(SceneStream& stream, Object* object) {
  if (!object) return;
  if (g_registering >= MAX_NESTING) {
    // The queue registers it once the object whose registration runs now is done, in constant
    // stack depth however long the chain.
    stream.RegisterChained(object);
    return;
  }
  ++g_registering;
  object->Register(stream);
  --g_registering;
}

struct ReferenceWalk::Search::State {
  const char* name = nullptr;
  std::vector<Object*>* found = nullptr;
  std::unordered_set<const Object*> met;
  // Objects behind references nested too deep, searched by the start once it is done.
  std::vector<Object*> put_off;
  int32_t nesting = 0;
  // The search this one runs inside, if any.
  State* outer = nullptr;
};

ReferenceWalk::Search::State* ReferenceWalk::Search::s_current = nullptr;

ReferenceWalk::Search::Search(Object* start, const char* name, std::vector<Object*>* found)
    : m_state(s_current), m_owner(false) {
  // A search for something else, run from inside this one, is a search of its own.
  if (m_state && m_state->name == name && m_state->found == found) return;
  m_owner = true;
  m_state = new State();
  m_state->name = name;
  m_state->found = found;
  m_state->outer = s_current;
  m_state->met.insert(start);
  s_current = m_state;
}

ReferenceWalk::Search::~Search() {
  if (!m_owner) return;
  s_current = m_state->outer;
  delete m_state;
}

bool ReferenceWalk::Search::Meet(Object* object) {
  return object && m_state->met.insert(object).second;
}

Object* ReferenceWalk::Search::SearchOne(Object* object) {
  if (m_state->found) {
    object->FindAllByName(m_state->name, *m_state->found);
    return nullptr;
  }
  return object->FindByName(m_state->name);
}

Object* ReferenceWalk::Search::Follow(Object* object) {
  if (!Meet(object)) return nullptr;
  if (m_state->nesting >= MAX_NESTING) {
    m_state->put_off.push_back(object);
    return nullptr;
  }
  ++m_state->nesting;
  Object* found = SearchOne(object);
  --m_state->nesting;
  return found;
}

Object* ReferenceWalk::Search::Finish(Object* found) {
  if (!m_owner) return found;
  // Searching what was put off may put off more; each object goes into the list once.
  for (size_t i = 0; i < m_state->put_off.size(); ++i) {
    if (found && !m_state->found) break;
    Object* hit = SearchOne(m_state->put_off[i]);
    if (!found) found = hit;
  }
  return found;
}

}  // namespace zel
