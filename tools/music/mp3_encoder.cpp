#include "tools/music/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <memory>

namespace music {

std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& samples, int sample_rate,
                                int channels, int kilobits) {
  if ((channels != 1 && channels != 2) || samples.size() % static_cast<size_t>(channels) != 0)
    return {};
  std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
  if (!lame) return {};
  lame_set_in_samplerate(lame.get(), sample_rate);
  lame_set_out_samplerate(lame.get(), sample_rate);
  lame_set_num_channels(lame.get(), channels);
  lame_set_mode(lame.get(), channels == 2 ? JOINT_STEREO : MONO);
  lame_set_brate(lame.get(), kilobits);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_quality(lame.get(), 3);
  lame_set_bWriteVbrTag(lame.get(), 1);
  lame_set_write_id3tag_automatic(lame.get(), 0);
  if (lame_init_params(lame.get()) < 0) return {};

  std::vector<uint8_t> mp3;
  constexpr int kChunkFrames = 8192;
  // The encoder's worst case for one call, as its documentation gives it.
  std::vector<uint8_t> buffer(kChunkFrames * 5 / 4 + 7200);
  const size_t frames = samples.size() / static_cast<size_t>(channels);
  for (size_t at = 0; at < frames; at += kChunkFrames) {
    const int count = static_cast<int>(std::min<size_t>(kChunkFrames, frames - at));
    const int16_t* pcm = samples.data() + at * static_cast<size_t>(channels);
    // The mono call takes a separate right channel; it is ignored for one channel.
    const int written =
        channels == 2
            ? lame_encode_buffer_interleaved(lame.get(), const_cast<short*>(pcm), count,
                                             buffer.data(), static_cast<int>(buffer.size()))
            : lame_encode_buffer(lame.get(), pcm, pcm, count, buffer.data(),
                                 static_cast<int>(buffer.size()));
    if (written < 0) return {};
    mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + written);
  }
  const int flushed = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (flushed < 0) return {};
  mp3.insert(mp3.end(), buffer.begin(), buffer.begin() + flushed);

  // The info frame was written first as a placeholder; now that the totals are known,
  // overwrite it with the final one.
  const size_t tag_size = lame_get_lametag_frame(lame.get(), buffer.data(), buffer.size());
  if (tag_size > 0 && tag_size <= mp3.size())
    std::copy(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(tag_size), mp3.begin());
  return mp3;
}

}  // namespace music
