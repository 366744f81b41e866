#pragma once

#include <cstdint>
#include <vector>

namespace music {

// Renders the show's tune at 120 beats per minute: drums, bass, a chord pad and a melody in
// A minor, faded in and out. `seconds` long, interleaved 16-bit stereo at `sample_rate`.
// The same arguments give the same samples on every run.
std::vector<int16_t> synthesise_tune(double seconds, int sample_rate);

}  // namespace music
