#include "engine/scene/chain_walk.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/foundation/object.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_state.h"

namespace zel {

namespace {

Controller* AsController(Object* object) {
  return static_cast<Controller*>(Object::CastTo(object, Controller::TYPE));
}

EffectState* AsEffect(Object* object) {
  return static_cast<EffectState*>(Object::CastTo(object, EffectState::TYPE));
}

// The two links that the searches follow out of a controller or effect; false for any other
// object, which searches on its own.
bool SearchLinks(Object* object, Object*& first, Object*& next) {
  if (Controller* controller = AsController(object)) {
    first = controller->GetObject();
    next = controller->GetNext();
    return true;
  }
  if (EffectState* effect = AsEffect(object)) {
    first = effect->GetTarget();
    next = effect->GetNext();
    return true;
  }
  return false;
}

// Runs `visit` on every object from `start` in depth-first order, each once; stops when it
// answers true.
template <class Visit>
void Walk(Object* start, Visit visit) {
  std::vector<Object*> pending{start};
  std::unordered_set<const Object*> seen;
  while (!pending.empty()) {
    Object* object = pending.back();
    pending.pop_back();
    if (!object || !seen.insert(object).second) continue;
    Object* first = nullptr;
    Object* next = nullptr;
    if (!SearchLinks(object, first, next)) {
      if (visit(object, false)) return;
      continue;
    }
    if (visit(object, true)) return;
    pending.push_back(next);
    pending.push_back(first);
  }
}

// Depth-first search over `loaded` through the links that `link` (object, link index 0 or 1)
// gives; a link to an object still on the current path closes a loop and is cut by `cut`.
template <class Link, class Cut>
void CutBackLinks(const std::vector<Object*>& loaded,
                  const std::unordered_map<const Object*, uint32_t>& index, Link link, Cut cut) {
  enum : uint8_t { NEW, ON_PATH, DONE };
  std::vector<uint8_t> state(loaded.size(), NEW);
  std::vector<std::pair<uint32_t, int>> path;
  for (uint32_t root = 0; root < loaded.size(); ++root) {
    if (state[root] != NEW) continue;
    state[root] = ON_PATH;
    path.emplace_back(root, 0);
    while (!path.empty()) {
      const uint32_t at = path.back().first;
      const int which = path.back().second++;
      if (which == 2) {
        state[at] = DONE;
        path.pop_back();
        continue;
      }
      Object* to = link(loaded[at], which);
      if (!to) continue;
      auto found = index.find(to);
      if (found == index.end()) continue;
      if (state[found->second] == ON_PATH) {
        cut(loaded[at], which);
      } else if (state[found->second] == NEW) {
        state[found->second] = ON_PATH;
        path.emplace_back(found->second, 0);
      }
    }
  }
}

}  // namespace

Object* ChainWalk::FindByName(Object* start, const char* name) {
  if (!name) return nullptr;
  Object* hit = nullptr;
  Walk(start, [&](Object* object, bool chained) {
    hit = chained ? object->Object::FindByName(name) : object->FindByName(name);
    return hit != nullptr;
  });
  return hit;
}

void ChainWalk::FindAllByName(Object* start, const char* name, std::vector<Object*>& found) {
  if (!name) return;
  Walk(start, [&](Object* object, bool chained) {
    if (chained) {
      object->Object::FindAllByName(name, found);
    } else {
      object->FindAllByName(name, found);
    }
    return false;
  });
}

void ChainWalk::CutLoops(const std::vector<Object*>& loaded) {
  std::unordered_map<const Object*, uint32_t> index;
  index.reserve(loaded.size());
  for (uint32_t i = 0; i < loaded.size(); ++i) index.emplace(loaded[i], i);

  // Counted links: every object's controller-list head, and the next link of a controller or
  // effect.
  CutBackLinks(
      loaded, index,
      [](Object* object, int which) -> Object* {
        if (which == 0) return object->GetControllers();
        if (Controller* controller = AsController(object)) return controller->GetNext();
        if (EffectState* effect = AsEffect(object)) return effect->GetNext();
        return nullptr;
      },
      [](Object* object, int which) {
        if (which == 0) {
          object->SetControllers(nullptr);
        } else if (Controller* controller = AsController(object)) {
          controller->m_next = nullptr;
        } else if (EffectState* effect = AsEffect(object)) {
          effect->m_next = nullptr;
        }
      });

  // Search links: a controller's object and an effect's target, then their next links.
  CutBackLinks(
      loaded, index,
      [](Object* object, int which) -> Object* {
        Object* first = nullptr;
        Object* next = nullptr;
        if (!SearchLinks(object, first, next)) return nullptr;
        return which == 0 ? first : next;
      },
      [](Object* object, int which) {
        if (Controller* controller = AsController(object)) {
          if (which == 0) {
            controller->m_object = nullptr;
          } else {
            controller->m_next = nullptr;
          }
        } else if (EffectState* effect = AsEffect(object)) {
          if (which == 0) {
            effect->m_target = nullptr;
          } else {
            effect->m_next = nullptr;
          }
        }
      });
}

}  // namespace zel
