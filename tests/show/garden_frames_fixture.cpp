// What the "garden" stretch of the show draws at chosen moments.

#include <gtest/gtest.h>

#include "show_frames.h"
#include "tools/show_builder/garden_scene.h"

namespace show_frames {

namespace {

void check(const Frame& frame, int asked_tick) {
  EXPECT_LT(largest_colour_share(frame, 6), 0.9) << "a flat screen at " << frame.tick
                                                 << " for " << asked_tick;
}

}  // namespace

StretchChecks garden_checks() {
  const int from = static_cast<int>(garden_scene::kFromBeat * BEAT);
  const int to = static_cast<int>(garden_scene::kToBeat * BEAT);
  return {"garden", {from + (to - from) / 2}, to, check};
}

}  // namespace show_frames
