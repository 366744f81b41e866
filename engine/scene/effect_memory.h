#pragma once

#include <cstdint>

#include "runtime/document_memory.h"

namespace zel {

// Bytes of the document's one count of memory (DocumentMemoryC, shared with the pictures and
// the Scene to Image buffers) held by one effect, controller or generated surface for what it
// builds from stored counts: grids, curves, quads, copies of vertex arrays. Caps multiply
// through nested effect nodes, shared vertex arrays and lists, so a few stored kilobytes could
// otherwise take the process for gigabytes. Taken before the memory is made, given back when
// the owner lets go or is destroyed; what finds no room is not made, and a debug line says so
// once. Main thread only.
class EffectMemory {
 public:
  EffectMemory() = default;
  EffectMemory(EffectMemory&&) noexcept = default;
  EffectMemory& operator=(EffectMemory&&) noexcept = default;
  EffectMemory(const EffectMemory&) = delete;
  EffectMemory& operator=(const EffectMemory&) = delete;

  // Gives back what is held, then takes `bytes` whole; false (nothing held) when they do not
  // fit.
  bool Take(int64_t bytes);
  void Release();
  int64_t Held() const { return m_hold.get_bytes(); }

  // How many takes found no room, since the start (for tests).
  static int64_t RefusalCount();

 private:
  DocumentMemoryC::HoldC m_hold;
};

}  // namespace zel
