// What the "garden" stretch of the show draws at chosen moments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdint>

#include "show_frames.h"
#include "tools/show_builder/garden_scene.h"

namespace show_frames {

namespace {

using namespace garden_scene;

constexpr int kWidth = 800, kHeight = 600;

int at_x(float fraction) { return static_cast<int>(fraction * kWidth); }
int at_y(float fraction) { return static_cast<int>(fraction * kHeight); }
int byte(float channel) { return static_cast<int>(channel * 255.0f + 0.5f); }

// Whether every pixel of the square of the given half side around (x, y) is grass.
bool patch_is_grass(const Frame& frame, int x, int y, int half) {
  for (int row = y - half; row <= y + half; ++row) {
    for (int column = x - half; column <= x + half; ++column) {
      if (row < 0 || row >= frame.height || column < 0 || column >= frame.width) return false;
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      if (p[1] - p[0] < kLandGreenOverRed || p[1] - p[2] < kLandGreenOverBlue ||
          p[0] < kLandLeastRed) {
        return false;
      }
    }
  }
  return true;
}

// Land of any kind (grass, the picture's pale patches, a tree's crown) has green about level
// with red or ahead of it; the backdrop behind the land, purple to orange, has red well ahead.
constexpr int kLandLeastGreenPercentOfRed = 85;

// The share of the pixels of the rectangle (fractions of the frame, upper left to lower right)
// that show land.
double land_share(const Frame& frame, float left, float top, float right, float bottom) {
  int land = 0, all = 0;
  for (int row = at_y(top); row < at_y(bottom) && row < frame.height; ++row) {
    for (int column = at_x(left); column < at_x(right) && column < frame.width; ++column) {
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      ++all;
      if (p[1] * 100 >= kLandLeastGreenPercentOfRed * p[0] && p[1] > p[2]) ++land;
    }
  }
  return all > 0 ? static_cast<double>(land) / all : 0.0;
}

// The land the camera flies over fills the bottom of every frame of the flight: straight in
// front of the camera below the plaza, and the lower corners, where a passing tree may stand
// in part of the rectangle.
struct LandArea {
  const char* name;
  float left, top, right, bottom;
  double least_share;
};
constexpr LandArea kLandAreas[] = {
    {"land in front", 0.38f, 0.9f, 0.62f, 1.0f, 0.95},
    {"land at the lower left", 0.0f, 0.95f, 0.25f, 1.0f, 0.7},
    {"land at the lower right", 0.75f, 0.95f, 1.0f, 1.0f, 0.7},
};

// The hill, whichever of its levels of detail the distance shows: a square of lit clay, red
// well ahead of green and blue, where grass, fogged land or a tree seen through a torn hill
// have green nearer red.
constexpr int kHillLeastRed = 130;
constexpr int kHillGreenPercentOfRed = 61, kHillBluePercentOfRed = 40;

bool patch_is_hill(const Frame& frame, int x, int y, int half) {
  for (int row = y - half; row <= y + half; ++row) {
    for (int column = x - half; column <= x + half; ++column) {
      if (row < 0 || row >= frame.height || column < 0 || column >= frame.width) return false;
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      if (p[0] < kHillLeastRed || p[1] * 100 > kHillGreenPercentOfRed * p[0] ||
          p[2] * 100 > kHillBluePercentOfRed * p[0]) {
        return false;
      }
    }
  }
  return true;
}

// From this beat of the stretch on, this rectangle lies inside the hill's outline, across its
// middle. Lit clay shades smoothly there from pixel to pixel; parts of the hill behind the
// front drawn over it leave slivers of another shade.
constexpr double kHillSmoothBeat = 7.5;
constexpr float kHillMiddleLeft = 0.265f, kHillMiddleTop = 0.477f;
constexpr float kHillMiddleRight = 0.3275f, kHillMiddleBottom = 0.507f;
constexpr int kHillLargestStep = 16;

// The largest difference of one channel between a pixel of the rectangle and its right or
// lower neighbour.
int largest_step(const Frame& frame, float left, float top, float right, float bottom) {
  int largest = 0;
  for (int row = at_y(top); row < at_y(bottom) && row + 1 < frame.height; ++row) {
    for (int column = at_x(left); column < at_x(right) && column + 1 < frame.width; ++column) {
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      const uint8_t* right_of = p + 3;
      const uint8_t* below = p + static_cast<size_t>(frame.width) * 3;
      for (int c = 0; c < 3; ++c) {
        largest = std::max({largest, std::abs(p[c] - right_of[c]), std::abs(p[c] - below[c])});
      }
    }
  }
  return largest;
}

// The cube's side in any of its shades: red well ahead of green and blue, where the plaza's
// sand has green near red.
constexpr int kCubeSideLeastRed = 30, kCubeSideOtherPercentOfRed = 30;

bool patch_is_cube_side(const Frame& frame, int x, int y, int half) {
  for (int row = y - half; row <= y + half; ++row) {
    for (int column = x - half; column <= x + half; ++column) {
      if (row < 0 || row >= frame.height || column < 0 || column >= frame.width) return false;
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(row) * frame.width + column) * 3];
      if (p[0] < kCubeSideLeastRed || p[1] * 100 > kCubeSideOtherPercentOfRed * p[0] ||
          p[2] * 100 > kCubeSideOtherPercentOfRed * p[0]) {
        return false;
      }
    }
  }
  return true;
}

// Once the camera only drifts this rectangle lies inside the near hill on the left, below its
// ridge. The meadow picture shades softly across it; a farther ridge drawn through the hill
// would leave a thin, sharp-edged streak of fogged land.
constexpr float kNearHillLeft = 0.1f, kNearHillTop = 0.36f;
constexpr float kNearHillRight = 0.1875f, kNearHillBottom = 0.3867f;
constexpr int kNearHillLargestStep = 16;

// Where the hill lies while the camera flies toward it, for a frame asked for at the given
// beat of the stretch and drawn up to a beat or more later: far at first, then nearer, then
// from beat 45.5 on, where the camera only drifts, about the same place.
struct HillPoint {
  double from_beat;
  float x, y;
};
constexpr HillPoint kHillPoints[] = {
    {0.25, 0.41f, 0.51f}, {2.5, 0.39f, 0.522f}, {5.5, 0.335f, 0.53f}};
// From this beat of the stretch to its end the camera only drifts: what the other checks look
// at stays where they look (garden_scene.h).
constexpr double kDriftBeat = 5.5;

void check(const Frame& frame, int asked_tick) {
  SCOPED_TRACE(testing::Message() << "frame " << frame.tick << " for " << asked_tick);
  const double beat = static_cast<double>(asked_tick) / BEAT - kFromBeat;
  const HillPoint* hill = &kHillPoints[0];
  for (const HillPoint& point : kHillPoints) {
    if (beat >= point.from_beat) hill = &point;
  }
  const int hill_x = at_x(hill->x), hill_y = at_y(hill->y);
  EXPECT_TRUE(patch_is_hill(frame, hill_x, hill_y, 3))
      << "hill " << pixel_at(frame, hill_x, hill_y);
  for (const LandArea& area : kLandAreas) {
    EXPECT_GE(land_share(frame, area.left, area.top, area.right, area.bottom), area.least_share)
        << area.name;
  }
  if (beat >= kHillSmoothBeat) {
    EXPECT_LE(largest_step(frame, kHillMiddleLeft, kHillMiddleTop, kHillMiddleRight,
                           kHillMiddleBottom),
              kHillLargestStep)
        << "the hill's middle";
  }
  if (beat < kDriftBeat) return;
  const int sky_x = at_x(kSkyX), sky_y = at_y(kSkyY);
  EXPECT_TRUE(patch_is(frame, sky_x, sky_y, 3, kSkyRed, kSkyGreen, kSkyBlue, 12))
      << "sky " << pixel_at(frame, sky_x, sky_y);
  const int cube_x = at_x(kCubeX), cube_y = at_y(kCubeY);
  EXPECT_TRUE(patch_is(frame, cube_x, cube_y, 3, kCubeRed, kCubeGreen, kCubeBlue, 14))
      << "cube " << pixel_at(frame, cube_x, cube_y);
  // The plaza lies below and behind the cube: the cube stands whole in front of it.
  const int side_x = at_x(kCubeSideX), side_y = at_y(kCubeSideY);
  EXPECT_TRUE(patch_is_cube_side(frame, side_x, side_y, 3))
      << "cube's side " << pixel_at(frame, side_x, side_y);
  EXPECT_LE(largest_step(frame, kNearHillLeft, kNearHillTop, kNearHillRight, kNearHillBottom),
            kNearHillLargestStep)
      << "the near hill on the left";
  const int sand_x = at_x(kPlazaX), sand_y = at_y(kPlazaY);
  const int red = byte(kPlazaRed), green = byte(kPlazaGreen), blue = byte(kPlazaBlue);
  EXPECT_TRUE(patch_is(frame, sand_x, sand_y, 4, red, green, blue, 8))
      << "plaza " << pixel_at(frame, sand_x, sand_y);
  // The shadow is the plaza at half light.
  const int shadow_x = at_x(kShadowX), shadow_y = at_y(kShadowY);
  EXPECT_TRUE(patch_is(frame, shadow_x, shadow_y, 2, red / 2, green / 2, blue / 2, 10))
      << "shadow " << pixel_at(frame, shadow_x, shadow_y);
  const int land_x = at_x(kLandX), land_y = at_y(kLandY);
  EXPECT_TRUE(patch_is_grass(frame, land_x, land_y, 4))
      << "land " << pixel_at(frame, land_x, land_y);
  EXPECT_LT(largest_colour_share(frame, 6), 0.5);
}

}  // namespace

StretchChecks garden_checks() {
  const int from = static_cast<int>(kFromBeat * BEAT);
  const int to = static_cast<int>(kToBeat * BEAT);
  // The first two while the hill is far enough to show fewer details.
  return {"garden",
          {from + BEAT / 4, from + 5 * BEAT / 2, from + 11 * BEAT / 2, from + 15 * BEAT / 2},
          to,
          check};
}

}  // namespace show_frames
