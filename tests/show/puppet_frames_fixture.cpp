// What the "puppet" stretch of the show draws at chosen moments: the lantern hangs on the side
// the document's keyed swing puts it, leaving the other side to the backdrop, and glows in the
// colour the document keys for that half beat, both through the player's exposed parameters;
// the skinned body shows the light's diffuse share, not the ambient one alone, and the head
// sits on its neck as it nods.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "show_frames.h"
#include "tools/show_builder/puppet_scene.h"

namespace show_frames {

namespace {

int puppet_channel(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

// Moments close to where the swing rests at a side: off and on the beat about the swing out
// to the right, and about the one out to the left on the next bar.
constexpr double kMoments[] = {97.9, 98.1, 99.9, 100.1};

bool swung_right(double beat) {
  const double in_bar = beat - 4.0 * static_cast<int>(beat / 4.0);
  return in_bar > 1.0 && in_bar < 3.0;
}

// Whether the lantern rests out at a side at the beat: within 0.15 beats of a bar's start
// (left) or of its third beat (right). In between it swings across, over both points.
bool lantern_rests(double beat) {
  const double in_bar = beat - 4.0 * static_cast<int>(beat / 4.0);
  const double from_rest = std::min({in_bar, std::abs(in_bar - puppet_scene::kSwingRightBeat),
                                     4.0 - in_bar});
  return from_rest <= 0.15;
}

// Whether the pixel is near either glow.
bool glows(const Frame& frame, int x, int y) {
  return patch_is(frame, x, y, 0, puppet_channel(puppet_scene::kGlowOnRed),
                  puppet_channel(puppet_scene::kGlowOnGreen),
                  puppet_channel(puppet_scene::kGlowOnBlue), 40) ||
         patch_is(frame, x, y, 0, puppet_channel(puppet_scene::kGlowOffRed),
                  puppet_channel(puppet_scene::kGlowOffGreen),
                  puppet_channel(puppet_scene::kGlowOffBlue), 40);
}

// The part of the frame the head and the top of the body keep to as the figure sways, clear of
// the lantern and the ball, in fractions of the frame: left, top, right, bottom.
constexpr double kNeckWindow[4] = {0.425, 0.167, 0.675, 0.6};
// How far below the head's top a column through the neck is followed, as a share of the
// frame's height: past the head's bottom, into the body.
constexpr double kNeckDepth = 0.233;

// The figure's red (lit or in shadow) against the backdrop, where blue leads red.
bool figure_at(const Frame& frame, int x, int y) {
  const uint8_t* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
  return p[0] > p[2] + 8;
}

// How many backdrop pixels the worst column through the neck shows between the head and the
// body: the columns of the middle third of the head's width (the top of its first rows), each
// from its first figure pixel to its last within the neck's depth.
int neck_gap(const Frame& frame) {
  const int left = static_cast<int>(kNeckWindow[0] * frame.width);
  const int top = static_cast<int>(kNeckWindow[1] * frame.height);
  const int right = static_cast<int>(kNeckWindow[2] * frame.width);
  const int bottom = static_cast<int>(kNeckWindow[3] * frame.height);
  int head_top = -1;
  for (int y = top; y < bottom && head_top < 0; ++y) {
    for (int x = left; x < right && head_top < 0; ++x) {
      if (figure_at(frame, x, y)) head_top = y;
    }
  }
  if (head_top < 0) return frame.height;
  int head_left = right, head_right = left;
  const int head_rows = std::min(bottom, head_top + frame.height / 30);
  for (int y = head_top; y < head_rows; ++y) {
    for (int x = left; x < right; ++x) {
      if (!figure_at(frame, x, y)) continue;
      head_left = std::min(head_left, x);
      head_right = std::max(head_right, x);
    }
  }
  const int third = (head_right - head_left) / 3;
  const int depth = std::min(bottom, head_top + static_cast<int>(kNeckDepth * frame.height));
  int worst = 0;
  for (int x = head_left + third; x <= head_right - third; ++x) {
    int first = -1, last = -1, figure = 0;
    for (int y = head_top; y < depth; ++y) {
      if (!figure_at(frame, x, y)) continue;
      if (first < 0) first = y;
      last = y;
      ++figure;
    }
    if (first >= 0) worst = std::max(worst, last - first + 1 - figure);
  }
  return worst;
}

// The lantern glows at the side it rests on, in the colour the document keys for the tick the
// frame was drawn for (which may come a little after the one asked for), and leaves the other
// side to the backdrop.
void check_lantern(const Frame& frame, int asked_tick, double beat) {
  const bool on = beat - static_cast<int>(beat) < puppet_scene::kGlowOnShare;
  const int r = puppet_channel(on ? puppet_scene::kGlowOnRed : puppet_scene::kGlowOffRed);
  const int g = puppet_channel(on ? puppet_scene::kGlowOnGreen : puppet_scene::kGlowOffGreen);
  const int b = puppet_channel(on ? puppet_scene::kGlowOnBlue : puppet_scene::kGlowOffBlue);
  const bool right = swung_right(beat);
  const float lit_x = right ? puppet_scene::kLanternRightX : puppet_scene::kLanternLeftX;
  const float lit_y = right ? puppet_scene::kLanternRightY : puppet_scene::kLanternLeftY;
  const int x = static_cast<int>(lit_x * frame.width);
  const int y = static_cast<int>(lit_y * frame.height);
  EXPECT_TRUE(patch_is(frame, x, y, 6, r, g, b, 8))
      << "lantern " << (on ? "on" : "off") << " beat, swung " << (right ? "right" : "left")
      << ", at " << frame.tick << " for " << asked_tick << ": " << pixel_at(frame, x, y);
  // The other side's point shows the backdrop, in neither glow.
  const float bare_x = right ? puppet_scene::kLanternLeftX : puppet_scene::kLanternRightX;
  const float bare_y = right ? puppet_scene::kLanternLeftY : puppet_scene::kLanternRightY;
  const int ox = static_cast<int>(bare_x * frame.width);
  const int oy = static_cast<int>(bare_y * frame.height);
  EXPECT_FALSE(glows(frame, ox, oy))
      << "lantern left on the " << (right ? "left" : "right") << " at " << frame.tick << " for "
      << asked_tick << ": " << pixel_at(frame, ox, oy);
}

void check_puppet(const Frame& frame, int asked_tick) {
  EXPECT_LT(largest_colour_share(frame, 6), 0.9) << "a flat screen at " << frame.tick
                                                 << " for " << asked_tick;
  // What the frame shows is what the document keys for the tick it was drawn for.
  const double beat = static_cast<double>(frame.tick) / BEAT;
  // A frame that a busy machine drew well after the moment asked for may show the lantern
  // mid-swing: its side is then not checked, the rest of the frame still is.
  if (lantern_rests(beat)) check_lantern(frame, asked_tick, beat);
  const int bx = static_cast<int>(puppet_scene::kBodyInsideX * frame.width);
  const int by = static_cast<int>(puppet_scene::kBodyInsideY * frame.height);
  EXPECT_TRUE(patch_is(frame, bx, by, 3, puppet_channel(puppet_scene::kBodyLitRed),
                       puppet_channel(puppet_scene::kBodyLitGreen),
                       puppet_channel(puppet_scene::kBodyLitBlue), 24))
      << "lit body at " << frame.tick << " for " << asked_tick << ": " << pixel_at(frame, bx, by);
  EXPECT_EQ(neck_gap(frame), 0) << "backdrop between the head and the body at " << frame.tick
                                << " for " << asked_tick;
}

}  // namespace

StretchChecks puppet_checks() {
  std::vector<int> ticks;
  for (double beat : kMoments) ticks.push_back(static_cast<int>(beat * BEAT));
  return {"puppet", ticks, static_cast<int>(puppet_scene::kToBeat * BEAT), check_puppet};
}

}  // namespace show_frames
