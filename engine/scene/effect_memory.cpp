/*
 * Holds one owner's share of the document memory count through DocumentMemoryC::HoldC, and counts
 * every take that finds no room.
 */
#include "engine/scene/effect_memory.h"

#include "platform/system/debug_sink.h"

namespace zel {

namespace {

int64_t g_refusals = 0;

}  // namespace

bool EffectMemory::Take(int64_t bytes) {
  if (m_hold.take(bytes)) return true;
  // The post-increment test prints the debug line on the first refusal only.
  if (g_refusals++ == 0) {
    platform::debug_printf(
        "Effect budget: the document's %lld bytes of memory are used up, further effects draw "
        "nothing\n",
        static_cast<long long>(DocumentMemoryC::LIMIT));
  }
  return false;
}

void EffectMemory::Release() { m_hold.release(); }

int64_t EffectMemory::RefusalCount() { return g_refusals; }

}  // namespace zel
