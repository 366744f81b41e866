// What the "trails" stretch of the show (beats 24-40) draws while the Blur Effect softens the
// lower half of the screen: checkered tiles cross both halves, and only those in the upper half
// keep their hard edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "show_frames.h"

namespace show_frames {

namespace {

constexpr int kTrailsFrom = 24 * BEAT, kTrailsTo = 40 * BEAT;
// A hard edge: one channel changes by more than this from a pixel to its right or lower
// neighbour. The blur, of a radius of six pixels or more at the frames checked, spreads a
// tile's edges far below it.
constexpr int kHardStep = 60;
// The rows about the middle, where the blurred half meets the sharp one, are left out.
constexpr int kSeamMargin = 10;
// Two rows of tiles cross each half: in the sharp one their cells' edges are a few thousand
// hard steps.
constexpr int kLeastSharpSteps = 500;

// How many pixels of the rows from `top` to `bottom` (excluded) make a hard step.
int hard_steps(const Frame& frame, int top, int bottom) {
  int count = 0;
  for (int row = top; row < bottom && row + 1 < frame.height; ++row) {
    for (int column = 0; column + 1 < frame.width; ++column) {
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      const uint8_t* right_of = p + 3;
      const uint8_t* below = p + static_cast<size_t>(frame.width) * 3;
      int step = 0;
      for (int c = 0; c < 3; ++c) {
        step = std::max({step, std::abs(p[c] - right_of[c]), std::abs(p[c] - below[c])});
      }
      count += step > kHardStep ? 1 : 0;
    }
  }
  return count;
}

void check_trails(const Frame& frame, int asked_tick) {
  SCOPED_TRACE(testing::Message() << "frame " << frame.tick << " for " << asked_tick);
  const int middle = frame.height / 2;
  EXPECT_EQ(hard_steps(frame, middle + kSeamMargin, frame.height), 0) << "the lower half";
  EXPECT_GT(hard_steps(frame, 0, middle - kSeamMargin), kLeastSharpSteps) << "the upper half";
}

}  // namespace

StretchChecks trails_checks() {
  // The blur's radius grows from 0 at beat 24 to 12 pixels at beat 32 and shrinks to 4 by beat
  // 40: halfway up (6 at beat 28.5) with all three groups of tiles on their way across, then
  // near its widest with the third group crossing, one tile in each of the four rows.
  return {"trails",
          {kTrailsFrom + 4 * BEAT + BEAT / 2, kTrailsFrom + 8 * BEAT + BEAT / 5,
           kTrailsFrom + 10 * BEAT + BEAT / 2},
          kTrailsTo, check_trails};
}

}  // namespace show_frames
