// Feeds arbitrary bytes to the sound module's MP3 stream as a music block from memory, the way
// the player hands over its music: open (which scans every frame), decode and convert the
// whole stream, seek into it and read the played position.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/sound_module/sound_api.h"
#include "platform/sound_module/sound_stream.h"

namespace {

constexpr int kMixRate = 44100;
constexpr int kFrames = 4096;
// Enough for any stream this small; a decoder that never ends must not spin for ever.
constexpr int kMostChunks = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 18)) return 0;
  std::vector<uint8_t> block(data, data + size);  // exact size, so overreads are caught
  int error = FSOUND_ERR_NONE;
  std::unique_ptr<platform::SoundStream> stream = platform::SoundStream::open_memory(
      block.data(), static_cast<int64_t>(block.size()), kMixRate, &error);
  if (!stream) {
    if (error == FSOUND_ERR_NONE) abort();  // a refusal always says why
    return 0;
  }
  if (error != FSOUND_ERR_NONE || stream->length_ms() < 0) abort();

  std::vector<float> out(2 * kFrames);
  std::vector<float> scratch(2 * kFrames);
  platform::SoundStream::Clock now = 0;
  int chunks = 0;
  for (; chunks < kMostChunks && !stream->ended(); ++chunks) {
    stream->mix(out.data(), scratch.data(), kFrames, 1.0f, 1.0f, now);
    now += 1000000000LL * kFrames / kMixRate;
    const int64_t played = stream->played_ms(now);
    if (played < 0 || played > stream->length_ms()) abort();
  }
  if (chunks == kMostChunks) abort();

  // Back into the middle: a seek inside the length works or ends the stream, never more.
  const int64_t middle = stream->length_ms() / 2;
  if (stream->seek_ms(middle)) {
    stream->mix(out.data(), scratch.data(), kFrames, 0.5f, 0.5f, now);
    stream->hold(now + 1000000);
  }
  if (stream->seek_ms(stream->length_ms() + 1) || stream->seek_ms(-1)) abort();
  return 0;
}
