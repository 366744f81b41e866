// What the "sparks" stretch of the show draws at chosen moments: the core where the camera
// puts it, the backdrop beside it, the beacon as large as the document keys it, and glowing
// effects over much of the rest.

#include <gtest/gtest.h>

#include "show_frames.h"
#include "tools/show_builder/sparks_scene.h"

namespace show_frames {

namespace {

int sparks_channel(float value) { return static_cast<int>(value * 255 + 0.5f); }

void check_sparks(const Frame& frame, int asked_tick) {
  const int core[3] = {sparks_channel(sparks_scene::kCoreRed),
                       sparks_channel(sparks_scene::kCoreGreen),
                       sparks_channel(sparks_scene::kCoreBlue)};
  const int inside_x = static_cast<int>(sparks_scene::kCoreInsideX * frame.width);
  const int inside_y = static_cast<int>(sparks_scene::kCoreInsideY * frame.height);
  EXPECT_TRUE(patch_is(frame, inside_x, inside_y, 4, core[0], core[1], core[2], 3))
      << "core at " << frame.tick << " for " << asked_tick << ": "
      << pixel_at(frame, inside_x, inside_y);

  const int beside_x = static_cast<int>(sparks_scene::kBesideX * frame.width);
  const int beside_y = static_cast<int>(sparks_scene::kBesideY * frame.height);
  EXPECT_TRUE(patch_is(frame, beside_x, beside_y, 4, sparks_scene::kBackdropRed,
                       sparks_scene::kBackdropGreen, sparks_scene::kBackdropBlue, 3))
      << "backdrop at " << frame.tick << " for " << asked_tick << ": "
      << pixel_at(frame, beside_x, beside_y);

  // Large from each burst (even beats) for most of a beat, so its colour shows at a point
  // the small beacon leaves to the backdrop.
  const int beacon_x = static_cast<int>(sparks_scene::kBeaconPointX * frame.width);
  const int beacon_y = static_cast<int>(sparks_scene::kBeaconPointY * frame.height);
  // As keyed for the tick the frame was drawn for, which may come after the one asked for.
  const int beat = frame.tick / BEAT;
  const double into_beat = static_cast<double>(frame.tick - beat * BEAT) / BEAT;
  const bool large = beat % 2 == 0 && into_beat < sparks_scene::kBeaconShare;
  const bool green = patch_is(frame, beacon_x, beacon_y, 4, sparks_scene::kBeaconRed,
                              sparks_scene::kBeaconGreen, sparks_scene::kBeaconBlue, 3);
  EXPECT_EQ(green, large) << "beacon at " << frame.tick << " for " << asked_tick << ": "
                          << pixel_at(frame, beacon_x, beacon_y);

  // The effects light a good share of the screen in neither the core's nor the backdrop's
  // colour.
  const int all = frame.width * frame.height;
  const int core_pixels = count_colour(frame, core[0], core[1], core[2], 3);
  const int backdrop_pixels = count_colour(frame, sparks_scene::kBackdropRed,
                                           sparks_scene::kBackdropGreen,
                                           sparks_scene::kBackdropBlue, 3);
  EXPECT_GT(all - core_pixels - backdrop_pixels, all / 20) << "no effects at " << frame.tick;
  EXPECT_LT(largest_colour_share(frame, 6), 0.9) << "a flat screen at " << frame.tick;
}

}  // namespace

StretchChecks sparks_checks() {
  const int to = static_cast<int>(sparks_scene::kToBeat * BEAT);
  return {"sparks",
          {static_cast<int>(sparks_scene::kCalmBeat * BEAT),
           static_cast<int>(sparks_scene::kBurstBeat * BEAT)},
          to,
          check_sparks};
}

}  // namespace show_frames
