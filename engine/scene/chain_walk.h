#pragma once

#include <vector>

namespace zel {

class Object;

// Walks over the links of controllers and effects (a controller's object and next, an effect's
// target and next) without recursion, since a stream can chain hundreds of thousands of them.
class ChainWalk {
 public:
  // The name searches of Controller and EffectState from `start`: the object itself, then what
  // its first link leads to, then its next link, depth first. Every object is searched once,
  // however many links lead to it, so a graph that shares objects cannot make the search
  // explode; other objects met on the way run their own search.
  static Object* FindByName(Object* start, const char* name);
  static void FindAllByName(Object* start, const char* name, std::vector<Object*>& found);

  // The stream's check after the link pass: cuts every link that closes a loop, walking the
  // objects in reading order and each object's links in stream order, so the link that closes
  // a loop last in that walk is the one that goes. Two kinds of loop are cut: counted ones
  // (controller-list heads and next links), which would never be freed and would make the list
  // walks endless, and loops of a controller or effect reaching itself through object, target
  // and next links. A controller whose object is another controller or an effect keeps that
  // link unless it closes such a loop.
  static void CutLoops(const std::vector<Object*>& loaded);
};

}  // namespace zel
