/*
 * Binds the sound library's entry points into a process-wide table and wraps each one in a
 * function that logs the call. A binding, from a module loaded by the system or one mapped from
 * memory, fills the table through bind_with. The wrappers then call through that table and make up
 * the SoundCallsC table handed out by get_fmod_sound_calls. Every wrapper formats its call text
 * before calling and logs the whole line afterwards, so a binding must be made before the player's
 * first call.
 */
#include "player/fmod_binding.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/memory_module.h"
#include "platform/system/module_loader.h"
#include "platform/system/print_format.h"
#include "platform/sound_module/sound_api.h"
#include "player/stub_log.h"
#include "runtime/sound_calls.h"

namespace {

// The binding table: one pointer per entry point, null until bound.
struct FmodTable {
  // Each pointer is called with the signature its typedef gives, so that typedef must match the
  // export found under the name.
  FSOUND_Stream_Close_fn stream_close = nullptr;
  FSOUND_Stream_Open_fn stream_open = nullptr;
  FSOUND_GetError_fn get_error = nullptr;
  FSOUND_Init_fn init = nullptr;
  FSOUND_Close_fn close = nullptr;
  FSOUND_SetOutput_fn set_output = nullptr;
  FSOUND_Stream_Play_fn stream_play = nullptr;
  FSOUND_Stream_SetTime_fn stream_set_time = nullptr;
  FSOUND_Stream_GetTime_fn stream_get_time = nullptr;
  FSOUND_Stream_Stop_fn stream_stop = nullptr;
  FSOUND_SetPan_fn set_pan = nullptr;
  FSOUND_SetBufferSize_fn set_buffer_size = nullptr;
};

// There is one table for the process: the last binding made is the one every wrapper calls
// through.
FmodTable g_fmod;

// The entry points in lookup order: decorated name as the library exports it on the original
// platform, then the plain name our module exports.
struct EntryName {
  const char* decorated;
  const char* plain;
};
// The order of these entries matches the indices read back in bind_with, so an entry moved here
// must move there too.
constexpr EntryName kEntryNames[12] = {
    {"_FSOUND_Stream_Close@4", "FSOUND_Stream_Close"},
    {"_FSOUND_Stream_Open@16", "FSOUND_Stream_Open"},
    {"_FSOUND_GetError@0", "FSOUND_GetError"},
    {"_FSOUND_Init@12", "FSOUND_Init"},
    {"_FSOUND_Close@0", "FSOUND_Close"},
    {"_FSOUND_SetOutput@4", "FSOUND_SetOutput"},
    {"_FSOUND_Stream_Play@8", "FSOUND_Stream_Play"},
    {"_FSOUND_Stream_SetTime@8", "FSOUND_Stream_SetTime"},
    {"_FSOUND_Stream_GetTime@4", "FSOUND_Stream_GetTime"},
    {"_FSOUND_Stream_Stop@4", "FSOUND_Stream_Stop"},
    {"_FSOUND_SetPan@8", "FSOUND_SetPan"},
    {"_FSOUND_SetBufferSize@4", "FSOUND_SetBufferSize"},
};

template <typename Lookup>
bool bind_with(Lookup lookup) {
  // Every slot is looked up, even after a miss, and written into the table whatever the result, so
  // a failed binding still replaces all twelve pointers, some of them with null.
  void* found[12];
  for (int i = 0; i < 12; ++i) {
    found[i] = lookup(kEntryNames[i].decorated);
    // Example: for index 3, "_FSOUND_Init@12" is tried first, and "FSOUND_Init" is looked up only
    // when it is missing.
    if (found[i] == nullptr) found[i] = lookup(kEntryNames[i].plain);
  }
  g_fmod.stream_close = reinterpret_cast<FSOUND_Stream_Close_fn>(found[0]);
  g_fmod.stream_open = reinterpret_cast<FSOUND_Stream_Open_fn>(found[1]);
  g_fmod.get_error = reinterpret_cast<FSOUND_GetError_fn>(found[2]);
  g_fmod.init = reinterpret_cast<FSOUND_Init_fn>(found[3]);
  g_fmod.close = reinterpret_cast<FSOUND_Close_fn>(found[4]);
  g_fmod.set_output = reinterpret_cast<FSOUND_SetOutput_fn>(found[5]);
  g_fmod.stream_play = reinterpret_cast<FSOUND_Stream_Play_fn>(found[6]);
  g_fmod.stream_set_time = reinterpret_cast<FSOUND_Stream_SetTime_fn>(found[7]);
  g_fmod.stream_get_time = reinterpret_cast<FSOUND_Stream_GetTime_fn>(found[8]);
  g_fmod.stream_stop = reinterpret_cast<FSOUND_Stream_Stop_fn>(found[9]);
  g_fmod.set_pan = reinterpret_cast<FSOUND_SetPan_fn>(found[10]);
  g_fmod.set_buffer_size = reinterpret_cast<FSOUND_SetBufferSize_fn>(found[11]);
  // set_output and set_buffer_size are left out of the check, so a library lacking them still
  // binds.
  return g_fmod.stream_close != nullptr && g_fmod.stream_open != nullptr &&
         g_fmod.get_error != nullptr && g_fmod.init != nullptr && g_fmod.close != nullptr &&
         g_fmod.stream_play != nullptr && g_fmod.stream_set_time != nullptr &&
         g_fmod.stream_get_time != nullptr && g_fmod.stream_stop != nullptr &&
         g_fmod.set_pan != nullptr;
}

// Streams travel through the player as void*; this only gives them back their library type.
FSOUND_STREAM* as_stream(void* stream) { return static_cast<FSOUND_STREAM*>(stream); }

// This is positional aggregate initialisation, so the wrappers must appear in the order of
// SoundCallsC's members; fmod_set_output fills its slot without reaching the library.
const SoundCallsC kSoundCalls = {
    fmod_set_output,  fmod_init,           fmod_get_error,        fmod_close,
    fmod_stream_open, fmod_stream_play,    fmod_stream_set_time,  fmod_stream_get_time,
    fmod_stream_stop, fmod_stream_close,   fmod_set_pan,
};

}  // namespace

bool bind_fmod_module(platform::Module* module) {
  if (module == nullptr) return false;
  // The table's entry points are called until the process ends, so the module they lie in is
  // held here for as long, never closed (nor destroyed at exit, under a late caller).
  static auto& held = *new std::vector<platform::Module*>();
  held.push_back(module);
  return bind_with([module](const char* name) {
    // The lookup passes a list holding one candidate name.
    return platform::find_module_symbol(module, &name, 1);
  });
}

bool bind_fmod_image(platform::MemoryModule* image) {
  if (image == nullptr) return false;
  // The image is not held here, so its owner must keep it mapped for as long as the table is used.
  return bind_with([image](const char* name) { return platform::memory_module_symbol(image, name); });
}

bool fmod_set_output(int) { return false; }

// Each call and its result make one line, appended whole once the call has returned: players
// that share the log then never tear each other's lines apart.
bool fmod_init(int mix_rate, int channels, int flags) {
  const std::string call =
      platform::format_text("Called: FSOUND_Init(%d, %d, %d)", mix_rate, channels, flags);
  // The flags are passed on as unsigned, so a negative value reaches the library as a large bit
  // pattern.
  const bool result = g_fmod.init(mix_rate, channels, static_cast<unsigned int>(flags)) != 0;
  stub_log("%s = %d\n", call.c_str(), result ? 1 : 0);
  return result;
}

int fmod_get_error() {
  const int result = g_fmod.get_error();
  stub_log("Called: FSOUND_GetError() = %d\n", result);
  return result;
}

void fmod_close() {
  // No result; the line ends like every other, so a later run's first line starts a line.
  stub_log("Called: FSOUND_Close()\n");
  g_fmod.close();
}

void* fmod_stream_open(const char* name_or_data, int mode, int length) {
  const std::string call = platform::format_text("Called: FSOUND_Stream_OpenFile(%p, %d, %d)",
                                                 static_cast<const void*>(name_or_data), mode,
                                                 length);
  // The library's third argument is always 0 here; only name_or_data, mode and length come from
  // the caller.
  FSOUND_STREAM* stream =
      g_fmod.stream_open(name_or_data, static_cast<unsigned int>(mode), 0, length);
  // The handle's numeric value, whole: a 64-bit address does not fit "%d".
  stub_log("%s = %llu\n", call.c_str(),
           static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(stream)));
  return stream;
}

int fmod_stream_play(int channel, void* stream) {
  const std::string call =
      platform::format_text("Called: FSOUND_Stream_Play(%d, %p)", channel, stream);
  const int result = g_fmod.stream_play(channel, as_stream(stream));
  stub_log("%s = %d\n", call.c_str(), result);
  return result;
}

bool fmod_stream_set_time(void* stream, int milliseconds) {
  const std::string call =
      platform::format_text("Called: FSOUND_Stream_SetTime(%p, %d)", stream, milliseconds);
  // A nonzero answer from the library becomes true, so the logged result is 1 or 0.
  const bool result = g_fmod.stream_set_time(as_stream(stream), milliseconds) != 0;
  stub_log("%s = %d\n", call.c_str(), result ? 1 : 0);
  return result;
}

int fmod_stream_get_time(void* stream) {
  const std::string call = platform::format_text("Called: FSOUND_Stream_GetTime(%p)", stream);
  const int result = g_fmod.stream_get_time(as_stream(stream));
  stub_log("%s = %d\n", call.c_str(), result);
  return result;
}

bool fmod_stream_stop(void* stream) {
  const std::string call = platform::format_text("Called: FSOUND_Stream_Stop(%p)", stream);
  const bool result = g_fmod.stream_stop(as_stream(stream)) != 0;
  stub_log("%s = %d\n", call.c_str(), result ? 1 : 0);
  return result;
}

bool fmod_stream_close(void* stream) {
  const std::string call = platform::format_text("Called: FSOUND_Stream_Close(%p)", stream);
  const bool result = g_fmod.stream_close(as_stream(stream)) != 0;
  stub_log("%s = %d\n", call.c_str(), result ? 1 : 0);
  return result;
}

bool fmod_set_pan(int channel, int pan) {
  const std::string call =
      platform::format_text("Called: FSOUND_Stream_SetPan(%d, %d)", channel, pan);
  const bool result = g_fmod.set_pan(channel, pan) != 0;
  stub_log("%s = %d\n", call.c_str(), result ? 1 : 0);
  return result;
}

// Returns the address of the constant table, which is valid for the whole process.
const SoundCallsC* get_fmod_sound_calls() { return &kSoundCalls; }
