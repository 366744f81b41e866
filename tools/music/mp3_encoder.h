#pragma once

#include <cstdint>
#include <vector>

namespace music {

// Encodes interleaved 16-bit PCM (1 or 2 channels) as constant-rate MP3 with an info frame,
// so that decoders can trim the encoder's delay and padding. Empty on failure.
std::vector<uint8_t> encode_mp3(const std::vector<int16_t>& samples, int sample_rate,
                                int channels, int kilobits);

}  // namespace music
