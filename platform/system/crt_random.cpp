#include "platform/system/crt_random.h"

namespace platform {

namespace {
// One process-wide state, as the C runtime keeps it; unsigned so the wrap-around is defined.
uint32_t g_state = 1;
}  // namespace

void crt_srand(uint32_t seed) { g_state = seed; }

int crt_rand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

}  // namespace platform
