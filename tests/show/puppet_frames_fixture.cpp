// What the "puppet" stretch of the show draws at chosen moments: the lantern glows in the
// colour the document keys for that half beat through the player's exposed parameter, and the
// skinned body shows the light's diffuse share, not the ambient one alone.

#include <gtest/gtest.h>

#include "show_frames.h"
#include "tools/show_builder/puppet_scene.h"

namespace show_frames {

namespace {

int channel(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

// Moments well inside a half beat, so a frame drawn a little late shows the same glow: two on
// the beat and two off it, in two different bars.
constexpr double kMoments[] = {98.1, 98.6, 101.1, 101.6};

void check(const Frame& frame, int asked_tick) {
  EXPECT_LT(largest_colour_share(frame, 6), 0.9) << "a flat screen at " << frame.tick
                                                 << " for " << asked_tick;
  const double beat = static_cast<double>(asked_tick) / BEAT;
  const bool on = beat - static_cast<int>(beat) < puppet_scene::kGlowOnShare;
  const int r = channel(on ? puppet_scene::kGlowOnRed : puppet_scene::kGlowOffRed);
  const int g = channel(on ? puppet_scene::kGlowOnGreen : puppet_scene::kGlowOffGreen);
  const int b = channel(on ? puppet_scene::kGlowOnBlue : puppet_scene::kGlowOffBlue);
  const int x = static_cast<int>(puppet_scene::kLanternInsideX * frame.width);
  const int y = static_cast<int>(puppet_scene::kLanternInsideY * frame.height);
  EXPECT_TRUE(patch_is(frame, x, y, 6, r, g, b, 8))
      << "lantern " << (on ? "on" : "off") << " beat at " << frame.tick << " for " << asked_tick
      << ": " << pixel_at(frame, x, y);
  const int bx = static_cast<int>(puppet_scene::kBodyInsideX * frame.width);
  const int by = static_cast<int>(puppet_scene::kBodyInsideY * frame.height);
  EXPECT_TRUE(patch_is(frame, bx, by, 3, channel(puppet_scene::kBodyLitRed),
                       channel(puppet_scene::kBodyLitGreen), channel(puppet_scene::kBodyLitBlue),
                       24))
      << "lit body at " << frame.tick << " for " << asked_tick << ": "
      << pixel_at(frame, bx, by);
}

}  // namespace

StretchChecks puppet_checks() {
  std::vector<int> ticks;
  for (double beat : kMoments) ticks.push_back(static_cast<int>(beat * BEAT));
  return {"puppet", ticks, static_cast<int>(puppet_scene::kToBeat * BEAT), check};
}

}  // namespace show_frames
