#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class SoundStream;

// The audio output and its channels: opens the SDL audio device, owns the open streams and
// mixes the playing ones on the device's callback thread. Calls from the module's entry points
// are serialised by the caller; the mixer's own lock guards what the callback shares.
class SoundMixer {
 public:
  SoundMixer() = default;
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Opens the output; *error gets an FSOUND_ERR_ code.
  bool open(int mix_rate, int channel_count, int buffer_ms, int* error);
  // Stops the output and closes every stream.
  void close();
  bool is_open() const { return device_ != 0; }
  int mix_rate() const { return mix_rate_; }

  // Takes ownership; the returned pointer is the stream's handle.
  SoundStream* add_stream(std::unique_ptr<SoundStream> stream);
  // Whether `handle` is an open stream; never dereferences it.
  bool has_stream(const void* handle) const;
  bool close_stream(SoundStream* stream);

  // The channel used, or -1 with *error set.
  int play(int channel, SoundStream* stream, int* error);
  void stop(SoundStream* stream);
  bool set_time(SoundStream* stream, int64_t ms);
  int64_t get_time(SoundStream* stream);
  bool set_pan(int channel, int pan);

 private:
  struct Channel {
    SoundStream* stream = nullptr;
    int pan = 128;
  };

  static void audio_callback(void* self, uint8_t* bytes, int length);
  void fill(float* out, int frames);
  int channel_of(const SoundStream* stream) const;

  uint32_t device_ = 0;
  int mix_rate_ = 0;
  // Guards everything below against the callback thread.
  mutable std::mutex mutex_;
  std::vector<Channel> channels_;
  std::vector<std::unique_ptr<SoundStream>> streams_;
  std::vector<float> scratch_;
};

}  // namespace platform
