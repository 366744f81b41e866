/*
 * A nesting count of open frames; only the outermost opening advances the shared frame number.
 */
#include "runtime/player_frame.h"

namespace {

int g_open = 0;
uint64_t g_last = 0;

}  // namespace

PlayerFrameC::PlayerFrameC() {
  if (g_open++ == 0) ++g_last;
}

PlayerFrameC::~PlayerFrameC() { --g_open; }

uint64_t PlayerFrameC::get_current() { return g_open > 0 ? g_last : 0; }
