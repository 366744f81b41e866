#pragma once

// The sound-library calls the player makes for its music. The application binds them to
// the sound library (with its call log) and installs the table before playback; without a
// table the player plays without music, as it does when the library cannot start.
struct SoundCallsC {
  bool (*set_output)(int output_type);
  bool (*init)(int mix_rate, int channels, int flags);
  int (*get_error)();
  void (*close)();
  // Name or data pointer, mode flags, length in bytes (0 for a file name).
  void* (*stream_open)(const char* name_or_data, int mode, int length);
  int (*stream_play)(int channel, void* stream);
  bool (*stream_set_time)(void* stream, int milliseconds);
  int (*stream_get_time)(void* stream);
  bool (*stream_stop)(void* stream);
  bool (*stream_close)(void* stream);
  bool (*set_pan)(int channel, int pan);
};

// Installs the process-wide table (not owned; it must outlive playback); null removes it.
void set_sound_calls(const SoundCallsC* calls);
// The installed table, or null.
const SoundCallsC* get_sound_calls();
