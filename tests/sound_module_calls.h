#pragma once

// The sound module's entry points, bound by name from the module at a path, as the player's
// binding binds them: for the tests that drive the module across its boundary.

#include "platform/system/module_loader.h"
#include "platform/sound_module/sound_api.h"

namespace sound_module_test {

struct SoundModuleCalls {
  platform::Module* module = nullptr;
  FSOUND_SetOutput_fn set_output = nullptr;
  FSOUND_SetBufferSize_fn set_buffer_size = nullptr;
  FSOUND_Init_fn init = nullptr;
  FSOUND_Close_fn close = nullptr;
  FSOUND_GetError_fn get_error = nullptr;
  FSOUND_Stream_Open_fn open = nullptr;
  FSOUND_Stream_Play_fn play = nullptr;
  FSOUND_Stream_Stop_fn stop = nullptr;
  FSOUND_Stream_Close_fn close_stream = nullptr;
  FSOUND_Stream_SetTime_fn set_time = nullptr;
  FSOUND_Stream_GetTime_fn get_time = nullptr;
  FSOUND_SetPan_fn set_pan = nullptr;
};

template <typename T>
void bind_sound_call(platform::Module* module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(platform::find_module_symbol(module, &name, 1));
}

// Loaded at the first call, from that call's path, and kept for the process; `module` stays
// null when the module does not load.
inline const SoundModuleCalls& sound_module_calls(const char* path) {
  static const SoundModuleCalls calls = [path] {
    SoundModuleCalls c;
    c.module = platform::open_module(path);
    if (c.module == nullptr) return c;
    bind_sound_call(c.module, "FSOUND_SetOutput", &c.set_output);
    bind_sound_call(c.module, "FSOUND_SetBufferSize", &c.set_buffer_size);
    bind_sound_call(c.module, "FSOUND_Init", &c.init);
    bind_sound_call(c.module, "FSOUND_Close", &c.close);
    bind_sound_call(c.module, "FSOUND_GetError", &c.get_error);
    bind_sound_call(c.module, "FSOUND_Stream_Open", &c.open);
    bind_sound_call(c.module, "FSOUND_Stream_Play", &c.play);
    bind_sound_call(c.module, "FSOUND_Stream_Stop", &c.stop);
    bind_sound_call(c.module, "FSOUND_Stream_Close", &c.close_stream);
    bind_sound_call(c.module, "FSOUND_Stream_SetTime", &c.set_time);
    bind_sound_call(c.module, "FSOUND_Stream_GetTime", &c.get_time);
    bind_sound_call(c.module, "FSOUND_SetPan", &c.set_pan);
    return c;
  }();
  return calls;
}

}  // namespace sound_module_test
