// The module's exported entry points: argument checks, the error code, and one lock that
// keeps the calls in order whichever thread makes them.

#include "platform/sound_module/sound_api.h"
#include "platform/sound_module/sound_mixer.h"
#include "platform/sound_module/sound_stream.h"

#include <atomic>
#include <climits>
#include <mutex>

namespace {

// Held for the whole of every entry point except FSOUND_GetError, so the mixer sees one call at a
// time; the mixer's own lock only guards against its audio callback.
std::mutex g_calls;
// Atomic because FSOUND_GetError reads it without taking g_calls; each other entry point writes it
// before returning.
std::atomic<int> g_error{FSOUND_ERR_NONE};
int g_output_type = FSOUND_OUTPUT_DSOUND;
// The buffer length handed to the mixer by FSOUND_Init; it can only change while the output is
// closed, since SetBufferSize refuses with FSOUND_ERR_BUSY once it is open.
int g_buffer_ms = 25;

// Built on first use and destroyed at program exit, when its destructor closes the output if
// FSOUND_Close was never called.
platform::SoundMixer& mixer() {
  static platform::SoundMixer instance;
  return instance;
}

// fail and succeed set the error code and pass the result through, so each return both reports and
// returns in one expression.
template <typename T>
T fail(int error, T result) {
  g_error = error;
  return result;
}

template <typename T>
T succeed(T result) {
  g_error = FSOUND_ERR_NONE;
  return result;
}

// The stream behind a handle, or null when the handle is not an open stream.
platform::SoundStream* open_stream(FSOUND_STREAM* handle) {
  // The handle is compared by address against the mixer's list before any cast, so a closed or
  // made-up handle is refused without being dereferenced.
  if (!mixer().is_open() || !mixer().has_stream(handle)) return nullptr;
  return reinterpret_cast<platform::SoundStream*>(handle);
}

}  // namespace

extern "C" {

signed char FSOUND_SetOutput(int output_type) {
  std::lock_guard<std::mutex> lock(g_calls);
  if (mixer().is_open()) return fail<signed char>(FSOUND_ERR_BUSY, 0);
  if (output_type < FSOUND_OUTPUT_NOSOUND || output_type > FSOUND_OUTPUT_A3D)
    return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  g_output_type = output_type;
  return succeed<signed char>(1);
}

signed char FSOUND_SetBufferSize(int length_ms) {
  std::lock_guard<std::mutex> lock(g_calls);
  if (mixer().is_open()) return fail<signed char>(FSOUND_ERR_BUSY, 0);
  if (length_ms < 10 || length_ms > 1000) return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  g_buffer_ms = length_ms;
  return succeed<signed char>(1);
}

signed char FSOUND_Init(int mix_rate, int max_channels, unsigned int /*flags*/) {
  std::lock_guard<std::mutex> lock(g_calls);
  if (mixer().is_open()) return fail<signed char>(FSOUND_ERR_BUSY, 0);
  if (mix_rate < 4000 || mix_rate > 96000 || max_channels < 1 || max_channels > 1024)
    return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  int error = FSOUND_ERR_NONE;
  // On failure the mixer puts FSOUND_ERR_INIT into error, which becomes the code FSOUND_GetError
  // returns.
  if (!mixer().open(mix_rate, max_channels, g_buffer_ms, &error))
    return fail<signed char>(error, 0);
  return succeed<signed char>(1);
}

void FSOUND_Close() {
  std::lock_guard<std::mutex> lock(g_calls);
  mixer().close();
  // Reset even when nothing was open, so a Close after a failed call clears the pending error.
  g_error = FSOUND_ERR_NONE;
}

int FSOUND_GetError() { return g_error; }

FSOUND_STREAM* FSOUND_Stream_Open(const char* name_or_data, unsigned int mode, int offset,
                                  int length) {
  std::lock_guard<std::mutex> lock(g_calls);
  if (!mixer().is_open()) return fail<FSOUND_STREAM*>(FSOUND_ERR_UNINITIALIZED, nullptr);
  if (name_or_data == nullptr || offset < 0 || length < 0)
    return fail<FSOUND_STREAM*>(FSOUND_ERR_INVALID_PARAM, nullptr);
  int error = FSOUND_ERR_NONE;
  std::unique_ptr<platform::SoundStream> stream;
  if ((mode & FSOUND_LOADMEMORY) != 0) {
    // The caller's block is `length` bytes from the pointer; the stream starts `offset` in.
    if (offset >= length) return fail<FSOUND_STREAM*>(FSOUND_ERR_INVALID_PARAM, nullptr);
    stream = platform::SoundStream::open_memory(
        reinterpret_cast<const uint8_t*>(name_or_data) + offset, int64_t{length} - offset,
        mixer().mix_rate(), &error);
  } else {
    // For a file, offset and length are passed through unchanged; length 0 is left for the stream
    // to read to the end.
    stream = platform::SoundStream::open_file(name_or_data, offset, length, mixer().mix_rate(),
                                              &error);
  }
  if (stream == nullptr) return fail<FSOUND_STREAM*>(error, nullptr);
  // The mixer takes ownership, and the stream's own address becomes the handle the caller sees.
  return succeed(reinterpret_cast<FSOUND_STREAM*>(mixer().add_stream(std::move(stream))));
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* handle) {
  std::lock_guard<std::mutex> lock(g_calls);
  platform::SoundStream* stream = open_stream(handle);
  if (stream == nullptr) return fail(FSOUND_ERR_INVALID_PARAM, -1);
  int error = FSOUND_ERR_NONE;
  const int used = mixer().play(channel, stream, &error);
  return used < 0 ? fail(error, -1) : succeed(used);
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* handle) {
  std::lock_guard<std::mutex> lock(g_calls);
  platform::SoundStream* stream = open_stream(handle);
  if (stream == nullptr) return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  mixer().stop(stream);
  return succeed<signed char>(1);
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* handle) {
  std::lock_guard<std::mutex> lock(g_calls);
  platform::SoundStream* stream = open_stream(handle);
  if (stream == nullptr || !mixer().close_stream(stream))
    return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  return succeed<signed char>(1);
}

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* handle, int ms) {
  std::lock_guard<std::mutex> lock(g_calls);
  platform::SoundStream* stream = open_stream(handle);
  if (stream == nullptr || !mixer().set_time(stream, ms))
    return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  return succeed<signed char>(1);
}

int FSOUND_Stream_GetTime(FSOUND_STREAM* handle) {
  std::lock_guard<std::mutex> lock(g_calls);
  platform::SoundStream* stream = open_stream(handle);
  if (stream == nullptr) return fail(FSOUND_ERR_INVALID_PARAM, 0);
  const int64_t ms = mixer().get_time(stream);
  // Clamped so that a position past INT_MAX milliseconds, about 24.8 days, stays positive instead
  // of wrapping.
  return succeed(static_cast<int>(std::min<int64_t>(ms, INT_MAX)));
}

signed char FSOUND_SetPan(int channel, int pan) {
  std::lock_guard<std::mutex> lock(g_calls);
  if (!mixer().is_open()) return fail<signed char>(FSOUND_ERR_UNINITIALIZED, 0);
  // The channel and pan range checks are left to the mixer, which refuses both with the same
  // INVALID_PARAM code.
  if (!mixer().set_pan(channel, pan)) return fail<signed char>(FSOUND_ERR_INVALID_PARAM, 0);
  return succeed<signed char>(1);
}

}  // extern "C"
