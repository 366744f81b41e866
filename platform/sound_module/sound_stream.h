#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

struct mpg123_handle_struct;
struct _SDL_AudioStream;

namespace platform {

// One MP3 stream: decodes with libmpg123 from a memory block or a file, converts to the
// mixer's rate as stereo float, and keeps track of the position the output has played.
// Not thread-safe by itself: the mixer calls it under its lock.
class SoundStream {
 public:
  using Clock = int64_t;  // steady-clock nanoseconds

  // Opens a block that the caller keeps alive while the stream is open. Null and *error set
  // to one of the FSOUND_ERR_ codes on failure.
  static std::unique_ptr<SoundStream> open_memory(const uint8_t* data, int64_t size, int mix_rate,
                                                  int* error);
  // Opens `length` bytes of a regular file from `offset` (length 0: to the file's end).
  static std::unique_ptr<SoundStream> open_file(const char* path, int64_t offset, int64_t length,
                                                int mix_rate, int* error);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Adds up to `frames` stereo frames, scaled by the gains, to `out`; `scratch` holds at least
  // 2 * frames floats. Marks the stream ended when the data runs out. `now` is when the
  // output starts playing these frames.
  void mix(float* out, float* scratch, int frames, float left_gain, float right_gain, Clock now);

  // Moves the decoder to `ms` (0..length); false when out of range or the seek fails.
  bool seek_ms(int64_t ms);
  // Freezes the position at what has been played by `now` and rewinds the decoder there,
  // so that playing again continues without a gap or a jump.
  void hold(Clock now);
  // Milliseconds played by `now`, never past the length.
  int64_t played_ms(Clock now) const;

  int64_t length_ms() const;
  bool ended() const { return ended_; }

  // The bytes being decoded; read by the decoder's I/O callbacks.
  struct Source;

 private:
  SoundStream() = default;
  static std::unique_ptr<SoundStream> open_source(std::unique_ptr<Source> source, int mix_rate,
                                                  int* error);
  // Decodes the next block into the converter; false at the end of what decodes.
  bool decode_more();
  int64_t played_frames(Clock now) const;
  bool seek_frames(int64_t mix_frames);

  std::unique_ptr<Source> source_;
  mpg123_handle_struct* decoder_ = nullptr;
  _SDL_AudioStream* converter_ = nullptr;
  std::vector<unsigned char> decode_buffer_;
  long rate_ = 0;     // the MP3's own sample rate
  int channels_ = 0;  // the MP3's channel count
  int mix_rate_ = 0;
  int64_t length_frames_ = 0;  // in mixer frames
  bool decoder_done_ = false;
  bool ended_ = false;

  // Position in mixer frames: `chunk_start_` is where the latest mixed chunk of
  // `chunk_frames_` frames begins; the output plays it from `chunk_time_` on.
  int64_t chunk_start_ = 0;
  int64_t chunk_frames_ = 0;
  Clock chunk_time_ = 0;
};

}  // namespace platform
