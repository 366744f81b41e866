/*
 * Keeps the installed sound-call table in one file-local pointer, null until set.
 */
#include "runtime/sound_calls.h"

namespace {
const SoundCallsC* g_sound_calls = nullptr;
}

void set_sound_calls(const SoundCallsC* calls) { g_sound_calls = calls; }

const SoundCallsC* get_sound_calls() { return g_sound_calls; }
