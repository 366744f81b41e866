#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"

namespace zel {

class Object;
class SceneStream;

// Follows the references that lead across the hierarchy (the objects of the effect nodes, the
// region behind a portal) for the stream registration and the name searches. The hierarchy
// bounds its own depth; these references can chain without end, meet again or run in a loop,
// so a walk along them searches each object once and nests at most MAX_NESTING of them inside
// one another, putting deeper ones off until the outer walk is done: the stack stays bounded
// and, within that nesting, the order is that of a plain recursive walk.
class ReferenceWalk {
 public:
  static constexpr int32_t MAX_NESTING = 8;

  // Registers what a reference leads to (null is skipped): at once while few references are
  // being registered inside one another, else through the stream's queue of chained links.
  static void Register(SceneStream& stream, Object* object);

  // One FindByName or FindAllByName while it runs. Every Node search and every search that
  // follows references makes one: the first (the search's start) owns the search, the others
  // join it.
  class Search {
   public:
    // Joins the search under way, or starts one at `start`: FindAllByName into `found`, or
    // FindByName when it is null.
    Search(Object* start, const char* name, std::vector<Object*>* found);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // True when the search meets `object` for the first time, so the caller searches it; false
    // for null and for an object met before.
    bool Meet(Object* object);
    // Searches the object a reference leads to, unless it was met before: now, or when the
    // start is done if too many references are nested already. What FindByName found now, or
    // null.
    Object* Follow(Object* object);
    // Every caller hands its result through here: the start searches what was put off (until
    // something is found, for FindByName) and answers the first object found.
    Object* Finish(Object* found);

   private:
    struct State;
    // Searches `object` as the search asks (FindByName or FindAllByName).
    Object* SearchOne(Object* object);

    // The search under way (main thread only), owned by its start.
    static State* s_current;
    State* m_state;
    bool m_owner;
  };

  // Walks a class's stream fields (StreamFields) for Register: the links through
  // ReferenceWalk::Register, the stored values not at all.
  class Registrar {
   public:
    explicit Registrar(SceneStream& stream) : m_stream(stream) {}
    template <class T>
    void Value(const T&) {}
    template <class T>
    void Values(const T*, int32_t) {}
    void Text(const std::unique_ptr<char[]>&) {}
    template <class T>
    void Link(const Pointer<T>& object) {
      ReferenceWalk::Register(m_stream, object.Get());
    }
    template <class T>
    void Link(T* object) {
      ReferenceWalk::Register(m_stream, object);
    }
    template <class T>
    void LinkList(const std::vector<Pointer<T>>& list) {
      for (const Pointer<T>& object : list) Link(object);
    }
    template <class T>
    void Array(const std::vector<T>&) {}
    template <class T>
    void Sized(const std::vector<T>&, int32_t) {}

   private:
    SceneStream& m_stream;
  };
};

}  // namespace zel
