#pragma once

#include <cstdint>

#include "engine/foundation/pointer.h"
#include "engine/scene/spatial.h"
#include "runtime/frame_budget.h"

namespace zel {

class Node;

// A counted reference to an object that an effect node draws in its own passes. While held the
// object stays force-culled, so its own parent skips it; its own flag is kept, to be lifted for
// the node's drawing and given back when the reference lets go.
class CulledReference {
 public:
  CulledReference() = default;
  CulledReference(const CulledReference&) = delete;
  CulledReference& operator=(const CulledReference&) = delete;
  // Gives the object its own flag back.
  ~CulledReference() { Reset(); }

  Spatial* Get() const { return m_object.Get(); }
  explicit operator bool() const { return static_cast<bool>(m_object); }

  // The stored reference, for the stream walkers; Hold takes it over after linking.
  Pointer<Spatial>& Slot() { return m_object; }

  // Keeps the object's flag and force-culls it. An object that is `owner` itself or one of its
  // ancestors would have the owner draw itself without end: it is dropped instead, and false.
  bool Hold(const Node& owner);
  // Lets go of the current object (its flag given back), then holds `object`; false (nothing
  // held) when the object is refused as in Hold.
  bool Set(const Node& owner, Spatial* object);
  // Gives the object its own flag back and releases it.
  void Reset();
  // Lets go of an object that has turned out to be `owner` or one of its ancestors: linking
  // runs before every parent is known, so the check is repeated once the hierarchy stands.
  void DropIfSelfOrAncestor(const Node& owner);

  // The object's flag as it was before it was held (for the node's drawing), or culled again.
  void Lift() const;
  void Cull() const;

  // True when `object` is `owner` or one of its ancestors.
  static bool IsSelfOrAncestor(const Node& owner, const Spatial* object);

 private:
  Pointer<Spatial> m_object;
  uint8_t m_saved_force_cull = 0;
};

// Marks an effect node as drawing for the length of its draw, so that a chain of references
// leading back to a node being drawn stops instead of recursing without end. It also counts the
// effect nodes drawing inside one another's objects: each node's pass draws its object at
// least twice, so a chain of k of them would draw the last object 2^k times, and a long chain
// would run out of stack. Past MAX_NESTING nodes inside one another, or once the frame's node
// draws (FrameBudgetC::NODE_DRAWS) or steps are used up, a node draws nothing. Outside a
// player frame the outermost node's draw is a frame of its own.
class DrawGuard {
 public:
  static constexpr int32_t MAX_NESTING = 8;

  explicit DrawGuard(bool& drawing);
  ~DrawGuard();
  DrawGuard(const DrawGuard&) = delete;
  DrawGuard& operator=(const DrawGuard&) = delete;
  // False when the node is drawing already or the nesting, the passes or the frame's budget
  // are used up: the node draws nothing.
  bool Entered() const { return m_entered; }
  // How many effect nodes are drawing inside one another now: what is drawn while any is, is
  // drawn once a pass of each.
  static int32_t Nesting();

 private:
  FrameBudgetC::FrameC m_frame;
  bool& m_drawing;
  bool m_entered;
};

}  // namespace zel
