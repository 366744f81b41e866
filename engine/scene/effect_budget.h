#pragma once

#include <cstdint>

#include "runtime/document_memory.h"
#include "runtime/frame_budget.h"

namespace zel {

// The effect budget as the engine's effects see it: the frame's counts (primitives and steps
// of work) are the player frame's own (FrameBudgetC, shared with every other draw of the frame,
// nested scenes and all layers included); the memory count is the document's (DocumentMemoryC,
// shared with the pictures and the Scene to Image buffers): caps multiply through nested
// effect nodes and add up through lists, so a few stored kilobytes could otherwise take the
// process for gigabytes. Past a budget an effect draws less or nothing, and a debug line says
// so once. Main thread only.
class EffectBudget {
 public:
  enum Kind : int32_t {
    // The frame's FrameBudgetC::PRIMITIVES: what the effects send, each weighed by what it
    // fills on screen, never less than its least weight below.
    PRIMITIVES = FrameBudgetC::PRIMITIVES,
    // The frame's FrameBudgetC::STEPS: effect node draws, trail passes over the tree, metaball
    // grid layouts (points and cells) and fields (points times (active balls + 1), and cells),
    // curve samples computed, IK gap and joint refreshes.
    STEPS = FrameBudgetC::STEPS,
    // Bytes held: metaball grids (points and cells), curve keys and samples, trail emitters
    // and quads.
    BYTES = FrameBudgetC::KIND_COUNT,
    KIND_COUNT
  };

  static constexpr int64_t LINE_WEIGHT = FrameBudgetC::LINE_WEIGHT;
  static constexpr int64_t POINT_WEIGHT = FrameBudgetC::POINT_WEIGHT;
  static constexpr int64_t FACE_WEIGHT = FrameBudgetC::FACE_WEIGHT;
  static constexpr int64_t QUAD_WEIGHT = FrameBudgetC::QUAD_WEIGHT;
  static constexpr int64_t FILL_PIXELS = FrameBudgetC::FILL_PIXELS;
  static constexpr int64_t FRAME_PRIMITIVES = FrameBudgetC::FRAME_PRIMITIVES;
  static constexpr int64_t FRAME_STEPS = FrameBudgetC::FRAME_STEPS;
  // The document's memory (DocumentMemoryC::LIMIT), of which the show's effects hold 16 MB.
  static constexpr int64_t DOCUMENT_BYTES = DocumentMemoryC::LIMIT;

  // The player frame's scope (FrameBudgetC::FrameC): the scene player opens one around each
  // frame it updates and draws.
  using Frame = FrameBudgetC::FrameC;

  // Bytes held for one owner, given back when it lets go or is destroyed.
  class Memory {
   public:
    Memory() = default;
    ~Memory() { Release(); }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    // Gives back what is held, then takes `bytes` whole; false (nothing held) when they do
    // not fit.
    bool Take(int64_t bytes);
    void Release();
    int64_t Held() const { return m_bytes; }

   private:
    int64_t m_bytes = 0;
  };

  // Up to `wanted` of the kind: what is left of it when less (0 when none); everything
  // wanted for a frame count outside a frame.
  static int64_t Take(Kind kind, int64_t wanted);
  // All of `wanted` or nothing: true when taken.
  static bool TakeAll(Kind kind, int64_t wanted);
  // Returns an unused part of what Take granted.
  static void GiveBack(Kind kind, int64_t amount);

  // What Take would grant at most now, without taking it: for effects that learn what they
  // want only while they draw, and Take it afterwards.
  static int64_t Left(Kind kind);
  static int64_t Used(Kind kind);
  static int64_t Limit(Kind kind);
  static bool InFrame();
  // How many times a request got less than it wanted, since the start (for tests).
  static int64_t RefusalCount(Kind kind);
};

}  // namespace zel
