/*
 * Drives an SDL audio device and mixes the open streams into it: the entry points call open,
 * add_stream, play, stop, set_time, set_pan and close, which take mutex_, while SDL's callback
 * thread calls fill under the same lock. Channels hold borrowed pointers into streams_, which owns
 * every stream; close_stream empties a stream's channel before destroying it, and fill empties a
 * channel once its stream has ended. Times are steady_clock nanoseconds, so a stream can tell what
 * has actually played.
 */
#include "platform/sound_module/sound_mixer.h"

#include "platform/sound_module/sound_api.h"
#include "platform/sound_module/sound_stream.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace platform {

namespace {

// Nanoseconds since steady_clock's epoch; play, stop, get_time and fill all stamp with it, so
// stream times compare on one clock.
SoundStream::Clock now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The device takes power-of-two buffers; pick the largest that fits in the asked time.
uint16_t buffer_frames(int mix_rate, int buffer_ms) {
  // Example: 44100 Hz and 25 ms want 1102 frames; doubling from 256 stops at 1024, since 2048
  // would exceed it. The result is never below 256 or above 16384 frames.
  const int64_t wanted = static_cast<int64_t>(mix_rate) * buffer_ms / 1000;
  int64_t frames = 256;
  while (frames * 2 <= wanted && frames < 16384) frames *= 2;
  return static_cast<uint16_t>(frames);
}

// Example: pan 0 gives left 1.0 (capped from 2.0) and right 0, pan 255 the reverse, and pan 128
// gives left about 0.996 and right 1.0.
void pan_gains(int pan, float* left, float* right) {
  if (pan == FSOUND_STEREOPAN) {
    *left = 1.0f;
    *right = 1.0f;
    return;
  }
  // Linear, with the middle at full level on both sides.
  *left = std::min(1.0f, static_cast<float>(255 - pan) / 127.5f);
  *right = std::min(1.0f, static_cast<float>(pan) / 127.5f);
}

}  // namespace

// Runs before the member vectors are destroyed, so the device is closed while the callback could
// still reach them.
SoundMixer::~SoundMixer() { close(); }

bool SoundMixer::open(int mix_rate, int channel_count, int buffer_ms, int* error) {
  // The host program keeps its own SIGINT/SIGTERM handling; SDL must not take it over.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = FSOUND_ERR_INIT;
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = mix_rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = buffer_frames(mix_rate, buffer_ms);
  wanted.callback = &SoundMixer::audio_callback;
  wanted.userdata = this;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    mix_rate_ = mix_rate;
    channels_.assign(static_cast<size_t>(channel_count), Channel{});
    // One device buffer of interleaved stereo floats, which fill also uses as its piece size: 1024
    // frames give 2048 floats.
    scratch_.assign(static_cast<size_t>(wanted.samples) * 2, 0.0f);
  }
  SDL_AudioSpec obtained{};
  // No allowed changes: SDL converts to whatever the hardware takes, so the callback always
  // sees stereo float at the mix rate.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    // Undoes the subsystem init, so each successful open pairs with the one SDL_QuitSubSystem in
    // close.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    *error = FSOUND_ERR_INIT;
    return false;
  }
  device_ = device;
  SDL_PauseAudioDevice(device, 0);
  *error = FSOUND_ERR_NONE;
  return true;
}

void SoundMixer::close() {
  if (device_ == 0) return;
  // Closing waits for the callback thread to finish, so it runs without our lock held.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    channels_.clear();
    streams_.clear();
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SoundStream* SoundMixer::add_stream(std::unique_ptr<SoundStream> stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.push_back(std::move(stream));
  return streams_.back().get();
}

bool SoundMixer::has_stream(const void* handle) const {
  if (handle == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(streams_.begin(), streams_.end(),
                     [handle](const auto& stream) { return stream.get() == handle; });
}

int SoundMixer::channel_of(const SoundStream* stream) const {
  // A linear scan; a stream sits on at most one channel, since play takes it off its old channel
  // before placing it.
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i].stream == stream) return static_cast<int>(i);
  return -1;
}

bool SoundMixer::close_stream(SoundStream* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int channel = channel_of(stream);
  // Emptied first so the callback never mixes a stream about to be destroyed; both steps happen
  // under one lock.
  if (channel >= 0) channels_[static_cast<size_t>(channel)].stream = nullptr;
  const auto it = std::find_if(streams_.begin(), streams_.end(),
                               [stream](const auto& open) { return open.get() == stream; });
  if (it == streams_.end()) return false;
  streams_.erase(it);
  return true;
}

int SoundMixer::play(int channel, SoundStream* stream, int* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int count = static_cast<int>(channels_.size());
  if (channel != FSOUND_FREE && (channel < 0 || channel >= count)) {
    *error = FSOUND_ERR_INVALID_PARAM;
    return -1;
  }
  const SoundStream::Clock time = now();
  // Playing a stream that already plays moves it without losing its place.
  const int current = channel_of(stream);
  if (current >= 0) {
    stream->hold(time);
    channels_[static_cast<size_t>(current)].stream = nullptr;
  }
  if (channel == FSOUND_FREE) {
    // With FSOUND_FREE, a moved stream keeps its own channel; otherwise the first empty channel is
    // taken.
    channel = current;
    for (int i = 0; channel < 0 && i < count; ++i)
      if (channels_[static_cast<size_t>(i)].stream == nullptr) channel = i;
    if (channel < 0) {
      *error = FSOUND_ERR_CHANNEL_ALLOC;
      return -1;
    }
  }
  Channel& target = channels_[static_cast<size_t>(channel)];
  // The stream displaced from the target channel is held at its place, as stop would do.
  if (target.stream != nullptr) target.stream->hold(time);
  if (stream->ended() && !stream->seek_ms(0)) {
    target.stream = nullptr;
    *error = FSOUND_ERR_PLAY;
    return -1;
  }
  target.stream = stream;
  // Each play resets the channel's pan to the middle, so SetPan has to come after play to take
  // effect.
  target.pan = 128;
  *error = FSOUND_ERR_NONE;
  return channel;
}

void SoundMixer::stop(SoundStream* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  const int channel = channel_of(stream);
  if (channel < 0) return;
  stream->hold(now());
  channels_[static_cast<size_t>(channel)].stream = nullptr;
}

bool SoundMixer::set_time(SoundStream* stream, int64_t ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream->seek_ms(ms);
}

int64_t SoundMixer::get_time(SoundStream* stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  return stream->played_ms(now());
}

bool SoundMixer::set_pan(int channel, int pan) {
  if (pan != FSOUND_STEREOPAN && (pan < 0 || pan > 255)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (channel == FSOUND_ALL) {
    for (Channel& each : channels_) each.pan = pan;
    return true;
  }
  if (channel < 0 || channel >= static_cast<int>(channels_.size())) return false;
  channels_[static_cast<size_t>(channel)].pan = pan;
  return true;
}

void SoundMixer::audio_callback(void* self, uint8_t* bytes, int length) {
  // Length is in bytes, and each stereo float frame is 8 bytes, so 8192 bytes are 1024 frames.
  static_cast<SoundMixer*>(self)->fill(reinterpret_cast<float*>(bytes),
                                       length / static_cast<int>(2 * sizeof(float)));
}

void SoundMixer::fill(float* out, int frames) {
  // Zeroed before mixing, since each stream adds into out and empty channels must leave silence.
  std::memset(out, 0, static_cast<size_t>(frames) * 2 * sizeof(float));
  std::lock_guard<std::mutex> lock(mutex_);
  const SoundStream::Clock time = now();
  const int piece = static_cast<int>(scratch_.size() / 2);
  for (Channel& channel : channels_) {
    if (channel.stream == nullptr) continue;
    float left = 1.0f;
    float right = 1.0f;
    pan_gains(channel.pan, &left, &right);
    // SDL may ask for more than one buffer's worth; mix in pieces that fit the scratch.
    for (int done = 0; done < frames && !channel.stream->ended(); done += piece) {
      const int count = std::min(piece, frames - done);
      // Example: at 48000 Hz, a piece starting 1024 frames in is stamped about 21.3 ms after the
      // callback's time.
      const SoundStream::Clock starts = time + int64_t{done} * 1000000000 / mix_rate_;
      channel.stream->mix(out + 2 * done, scratch_.data(), count, left, right, starts);
    }
    if (channel.stream->ended()) channel.stream = nullptr;
  }
  // Clamped because several channels summed together can pass full scale.
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform
