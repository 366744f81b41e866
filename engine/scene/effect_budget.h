#pragma once

#include <cstdint>

#include "runtime/document_memory.h"

namespace zel {

// The document's memory as the engine's effects take it: one count (DocumentMemoryC) shared
// with the pictures and the Scene to Image buffers. Caps multiply through nested effect nodes
// and add up through lists, so a few stored kilobytes could otherwise take the process for
// gigabytes. Past it an effect draws nothing, and a debug line says so once. The frame's counts
// (primitives and steps of work) are the player frame's own (FrameBudgetC). Main thread only.
class EffectBudget {
 public:
  enum Kind : int32_t {
    // Bytes held: metaball grids (points and cells), curve keys and samples, trail emitters
    // and quads.
    BYTES = 0,
  };

  // The document's memory (DocumentMemoryC::LIMIT), of which the show's effects hold 16 MB.
  static constexpr int64_t DOCUMENT_BYTES = DocumentMemoryC::LIMIT;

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

  // Up to `wanted` of the kind: what is left of it when less (0 when none).
  static int64_t Take(Kind kind, int64_t wanted);
  // All of `wanted` or nothing: true when taken.
  static bool TakeAll(Kind kind, int64_t wanted);
  // Returns an unused part of what Take granted.
  static void GiveBack(Kind kind, int64_t amount);

  // What Take would grant at most now, without taking it.
  static int64_t Left(Kind kind);
  static int64_t Used(Kind kind);
  static int64_t Limit(Kind kind);
  // How many times a request got less than it wanted, since the start (for tests).
  static int64_t RefusalCount(Kind kind);
};

}  // namespace zel
