#pragma once

struct SoundCallsC;

namespace platform {
struct MemoryModule;
struct Module;
}  // namespace platform

// Looks the sound library's twelve entry points up (each under its decorated name first, then
// its plain name) into the process-wide binding table. True when the ten the player uses were
// all found; "FSOUND_SetOutput" and "FSOUND_SetBufferSize" are looked up but not required.
bool bind_fmod_module(platform::Module* module);  // loaded by the system loader; held until exit
bool bind_fmod_image(platform::MemoryModule* image);  // mapped from memory

// Wrappers around the bound entry points: each calls the entry point with the same arguments
// and writes one whole line to the call log, its call and " = <result>\n" (fmod_close's line
// has no result and is written before the call). Call only after a binding succeeded.
bool fmod_set_output(int output_type);  // stands in the table; calls and logs nothing
bool fmod_init(int mix_rate, int channels, int flags);
int fmod_get_error();
void fmod_close();
void* fmod_stream_open(const char* name_or_data, int mode, int length);
int fmod_stream_play(int channel, void* stream);
bool fmod_stream_set_time(void* stream, int milliseconds);
int fmod_stream_get_time(void* stream);
bool fmod_stream_stop(void* stream);
bool fmod_stream_close(void* stream);
bool fmod_set_pan(int channel, int pan);

// The table of sound calls for the player, made of the wrappers above.
const SoundCallsC* get_fmod_sound_calls();
