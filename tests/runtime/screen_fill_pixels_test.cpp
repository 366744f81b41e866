// The pixels a line segment or a point fills where the view puts it, worked out by hand: inside
// the view, cut by its sides and by the near plane, at the line width; points by the square of
// their size, and that size as distance attenuation and its clamps derive it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/screen_fill.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// glFrustum(-1, 1, -1, 1, 1, 100), column-major: x and y divided by the depth in front of the
// eye, the near plane at z = -1.
constexpr float kFrustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99.0f, -1,
                                0, 0, -200.0f / 99.0f, 0};
// Scales x by 4 and y by 0.5.
constexpr float kStretch[16] = {4, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct Segment {
  const char* name;
  const float* modelview;
  const float* projection;
  float from[3];
  float to[3];
  float width;
  double pixels;  // on a 200 x 100 view: 100 pixels to a unit of x, 50 of y
};

}  // namespace

TEST(ScreenFillCTest, ASegmentFillsItsLengthOnScreenTimesTheLineWidth) {
  const float inf = std::numeric_limits<float>::infinity();
  const Segment rows[] = {
      {"across the middle", kIdentity, kIdentity, {-0.5f, 0, 0}, {0.5f, 0, 0}, 1, 100.0},
      {"three wide", kIdentity, kIdentity, {-0.5f, 0, 0}, {0.5f, 0, 0}, 3, 300.0},
      {"upright", kIdentity, kIdentity, {0, -0.5f, 0}, {0, 0.5f, 0}, 2, 100.0},
      // The view's diagonal: 200 by 100 pixels.
      {"corner to corner", kIdentity, kIdentity, {-1, -1, 0}, {1, 1, 0}, 1, std::sqrt(50000.0)},
      // Only its part from x = 0 to the right side, 0 to 1.
      {"cut by a side", kIdentity, kIdentity, {0, 0, 0}, {4, 0, 0}, 255, 100.0 * 255},
      {"beside the view", kIdentity, kIdentity, {2, 0, 0}, {3, 0, 0}, 255, 0.0},
      // From x = 0 to the left side, and from the left side to the right.
      {"cut by the left side", kIdentity, kIdentity, {0, 0, 0}, {-4, 0, 0}, 255, 100.0 * 255},
      {"cut by both sides", kIdentity, kIdentity, {-4, 0, 0}, {4, 0, 0}, 1, 200.0},
      {"left of the view", kIdentity, kIdentity, {-3, 0, 0}, {-2, 0, 0}, 255, 0.0},
      // From y = 0 to the bottom: half the view's 100 pixels of height.
      {"cut by the bottom", kIdentity, kIdentity, {0, 0, 0}, {0, -3, 0}, 1, 50.0},
      // On the left side itself: inside, and whole.
      {"along the left side", kIdentity, kIdentity, {-1, -1, 0}, {-1, 1, 0}, 1, 100.0},
      {"past the far plane", kIdentity, kIdentity, {0, 0, 2}, {0.5f, 0, 2}, 1, 0.0},
      // 0.25 units of x scaled to 1: 100 pixels; 1 of y scaled to 0.5: 25.
      {"stretched along x", kStretch, kIdentity, {0, 0, 0}, {0.25f, 0, 0}, 1, 100.0},
      {"shrunk along y", kStretch, kIdentity, {0, 0, 0}, {0, 1, 0}, 1, 25.0},
      // From 2 in front of the eye (x at 0.25 of the view) to behind it, cut at the near plane
      // (x at 0.5): a quarter of the view's half width.
      {"through the near plane", kIdentity, kFrustum, {0.5f, 0, -2}, {0.5f, 0, 5}, 4, 25.0 * 4},
      // Seen end-on it covers a pixel.
      {"along the line of sight", kIdentity, kFrustum, {0, 0, -2}, {0, 0, -50}, 8, 8.0},
      {"an end not finite", kIdentity, kIdentity, {0, 0, 0}, {inf, 0, 0}, 2,
       2 * std::sqrt(50000.0)},
  };
  for (const Segment& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenFillC fill(row.modelview, row.projection, 200, 100);
    fill.set_line_width(row.width);
    EXPECT_NEAR(fill.get_segment_pixels(row.from, row.to), row.pixels, 1e-3);
  }
}

TEST(ScreenFillCTest, APointFillsTheSquareOfItsSizeAsAttenuationAndClampsDeriveIt) {
  struct Row {
    const char* name;
    float at[3];
    ScreenFillC::PointSizingT sizing;
    double pixels;
  };
  ScreenFillC::PointSizingT plain;
  plain.size = 10.0f;
  // Quadratic attenuation: the size over the distance from the eye.
  ScreenFillC::PointSizingT falling = plain;
  falling.attenuation[0] = 0.0f;
  falling.attenuation[2] = 1.0f;
  ScreenFillC::PointSizingT capped = falling;
  capped.largest = 15.0f;
  ScreenFillC::PointSizingT raised = plain;
  raised.smallest = 30.0f;
  const Row rows[] = {
      {"in the view", {0.5f, 0.5f, 0}, plain, 100.0},
      {"its centre beside the view", {1.5f, 0, 0}, plain, 0.0},
      // 0.5 from the eye: twice the size.
      {"attenuated near the eye", {0, 0.3f, 0.4f}, falling, 400.0},
      {"attenuated at a unit", {0.6f, 0.8f, 0}, falling, 100.0},
      {"attenuated, then clamped to the largest", {0, 0, 0.5f}, capped, 225.0},
      {"at the eye, the largest", {0, 0, 0}, capped, 225.0},
      {"raised to the smallest", {0, 0, 0}, raised, 900.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenFillC fill(kIdentity, kIdentity, 200, 100);
    fill.set_point_sizing(row.sizing);
    EXPECT_NEAR(fill.get_point_pixels(row.at), row.pixels, 1e-3);
  }
}

TEST(ScreenFillCTest, APolygonFillsWhatItsPolygonModesDraw) {
  // On the 200 x 100 view, a quad of 1 x 1 units about the middle: 100 x 50 px, 5,000 of
  // area; its outline at width 4, (100 + 50) x 2 x 4 = 1,200; its corners as points of 20 px,
  // 4 x 400 = 1,600. A triangle of half of it: 2,500, its outline (100 + 50 + 111.80) x 4 =
  // 1,047.2, its corners 1,200.
  const float quad[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0},
                            {-0.5f, 0.5f, 0}};
  const double diagonal = std::sqrt(100.0 * 100.0 + 50.0 * 50.0);
  struct Row {
    const char* name;
    ScreenFillC::PolygonModesT modes;
    double quad_pixels;
    double triangle_pixels;
  };
  const Row rows[] = {
      {"filled", {true, false, false}, 5000.0, 2500.0},
      {"outlined", {false, true, false}, 1200.0, (150.0 + diagonal) * 4},
      {"corners", {false, false, true}, 1600.0, 1200.0},
      // The two sides in different modes: whichever draws the most.
      {"filled and outlined", {true, true, false}, 5000.0, 2500.0},
      {"outlined and corners", {false, true, true}, 1600.0, 1200.0},
  };
  ScreenFillC::PointSizingT points;
  points.size = 20.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenFillC fill(kIdentity, kIdentity, 200, 100);
    fill.set_line_width(4.0f);
    fill.set_point_sizing(points);
    fill.set_polygon_modes(row.modes);
    EXPECT_NEAR(fill.get_polygon_pixels(quad, 4), row.quad_pixels, 1e-3);
    EXPECT_NEAR(fill.get_polygon_pixels(quad, 3), row.triangle_pixels, 1e-3);
    // The area stays the area.
    EXPECT_NEAR(fill.get_area_pixels(quad, 4), 5000.0, 1e-3);
  }
}

TEST(ScreenFillCTest, APolygonInsideTheViewMeasuresAsTheCutOneDoes) {
  // On a 200 x 100 view a unit of x is 100 pixels, of y 50: a triangle's area in the view's
  // units times 5,000.
  struct Triangle {
    const char* name;
    float corners[3][3];
    double pixels;
  };
  const Triangle rows[] = {
      {"small, in the middle", {{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, 0.005 * 5000},
      {"the lower-left half", {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}}, 2.0 * 5000},
      {"leaning, at depth", {{-0.5f, -0.25f, 0.5f}, {0.75f, 0.5f, -0.5f}, {0, 1, 0.9f}},
       0.5 * std::fabs(1.25 * 1.25 - 0.75 * 0.5) * 5000},
  };
  for (const Triangle& row : rows) {
    SCOPED_TRACE(row.name);
    const ScreenFillC fill(kIdentity, kIdentity, 200, 100);
    EXPECT_NEAR(fill.get_area_pixels(row.corners, 3), row.pixels, 1e-3);
    // Moved a little past the right side, it is cut there: the sum goes on from the same
    // value, less the sliver outside.
    float moved[3][3];
    float right = -1.0f;
    for (const auto& corner : row.corners) right = std::max(right, corner[0]);
    for (int i = 0; i < 3; ++i) {
      moved[i][0] = row.corners[i][0] + (1.0f - right) + 1.0e-2f;
      moved[i][1] = row.corners[i][1];
      moved[i][2] = row.corners[i][2];
    }
    const double cut = fill.get_area_pixels(moved, 3);
    EXPECT_LT(cut, row.pixels);
    EXPECT_NEAR(cut, row.pixels, row.pixels * 2.0e-3 + 0.5);
  }
}

TEST(ScreenFillCTest, ABoxsBoundHoldsWhatLiesInsideIt) {
  // On a 200 x 100 view, 100 pixels to a unit of x and 50 to one of y.
  struct Row {
    const char* name;
    const float* projection;
    float centre[3];
    float half[3];
    double bound;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      // 0.2 x 0.2 units: 20 x 10 pixels, whatever its depth.
      {"small, in the middle", kIdentity, {0, 0, 0}, {0.1f, 0.1f, 0.5f}, 200.0},
      // Cut to the view: from x = 0.9 to the right side.
      {"at the right side", kIdentity, {1, 0, 0}, {0.1f, 0.1f, 0.1f}, 10.0 * 10.0},
      {"beside the view", kIdentity, {3, 0, 0}, {0.1f, 0.1f, 0.1f}, 0.0},
      // 2 in front of the eye, x and y divided by 2 to 2.5: from 0.2 / 2.5 on the far side to
      // 0.2 / 2 on the near, 0.08 to 0.1 each way, a bound of 0.2 by 0.2.
      {"in front of the eye", kFrustum, {0, 0, -2.25f}, {0.2f, 0.2f, 0.25f}, 20.0 * 10.0},
      {"reaching behind the eye", kFrustum, {0, 0, 0}, {0.2f, 0.2f, 0.25f}, inf},
      // Its centre in front of the eye, but from 2.05 in front of it to 0.05 behind: what lies
      // inside may cover the view however small the box's ends look (a face across it 1.5 in
      // front fills 133 x 13 pixels), so no bound holds; nor for a box whose near side lies in
      // the eye's plane.
      {"reaching the eye's plane from in front", kFrustum, {0, 0, -1}, {1, 0.2f, 1.05f}, inf},
      {"touching the eye's plane", kFrustum, {0, 0, -0.5f}, {0.2f, 0.2f, 0.5f}, inf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScreenFillC fill(kIdentity, row.projection, 200, 100);
    const double bound = fill.get_box_bound_pixels(row.centre, row.half);
    if (std::isinf(row.bound)) {
      EXPECT_EQ(bound, row.bound);
    } else {
      EXPECT_NEAR(bound, row.bound, 1e-3);
    }
    // A face of the box inside the view covers no more, but for its corners' rounding to
    // floats (which the weigher's use of the bound allows for).
    const float c[3] = {row.centre[0], row.centre[1], row.centre[2] + row.half[2]};
    const float face[4][3] = {{c[0] - row.half[0], c[1] - row.half[1], c[2]},
                              {c[0] + row.half[0], c[1] - row.half[1], c[2]},
                              {c[0] + row.half[0], c[1] + row.half[1], c[2]},
                              {c[0] - row.half[0], c[1] + row.half[1], c[2]}};
    if (std::isfinite(bound)) {
      EXPECT_LE(fill.get_area_pixels(face, 4), bound * (1.0 + 1.0e-5));
    }
  }
}
