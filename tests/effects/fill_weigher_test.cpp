// The pixels a quad or a triangle covers where the view puts it, worked out by hand: inside the
// view, cut by its sides, behind the eye, under a modelview that scales the axes differently and
// turns by no right angle; what a flare, billboard, triangle or box of faces weighs of the frame
// by them, under the polygon modes and fragment program in effect; so that a stream or a trail
// whose quads each fill the view draws as many as the frame's fill allows, and one of small
// quads draws whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/screen_fill.h"
#include "tests/effects/point_mesh.h"

using namespace zel;

namespace {

constexpr float kFillIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// glFrustum(-1, 1, -1, 1, 1, 100), column-major: x and y divided by the depth in front of the
// eye, the near plane at z = -1.
constexpr float kFillFrustum[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99.0f, -1,
                                    0, 0, -200.0f / 99.0f, 0};

constexpr float kFillOrigin[3] = {0, 0, 0};
constexpr float kFillAside[3] = {2, 0, 0};

// The pixels the corners cover as the weigher's measure sees them.
double PolygonPixels(const FillWeigherC& fill, const Vector3f* corners, int32_t count) {
  float points[4][3];
  for (int32_t i = 0; i < count; ++i) {
    points[i][0] = corners[i].X;
    points[i][1] = corners[i].Y;
    points[i][2] = corners[i].Z;
  }
  return fill.get_screen().get_polygon_pixels(points, count);
}

struct FillQuad {
  Vector3f corners[4];
};

// An axis-aligned square in the plane z.
FillQuad FillSquare(float x0, float y0, float x1, float y1, float z = 0.0f) {
  return {{{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}};
}

}  // namespace

TEST(FillWeigherTest, CountsThePixelsOfAQuadInsideTheView) {
  // A modelview that scales x by 2 and y by 0.5 and then turns by 30 degrees about z: areas
  // keep their size (2 x 0.5), shapes do not.
  const float c = std::cos(0.5235988f);
  const float s = std::sin(0.5235988f);
  const float turned[16] = {2 * c, 2 * s, 0, 0, -0.5f * s, 0.5f * c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  struct Row {
    const char* name;
    const float* modelview;
    const float* projection;
    FillQuad quad;
    double pixels;  // on a 200 x 100 view: 100 x 50 pixels to one unit squared of the view
  };
  const Row rows[] = {
      // Half the view's width and height: a quarter of its 20,000 pixels.
      {"a centred square", kFillIdentity, kFillIdentity, FillSquare(-0.5f, -0.5f, 0.5f, 0.5f),
       5000.0},
      {"a square off centre", kFillIdentity, kFillIdentity, FillSquare(0.2f, -0.9f, 0.6f, 0.1f),
       0.4 * 1.0 * 5000.0},
      // Cut by the right and top sides: the part from 0.5 to 1 on both axes.
      {"a square over a corner", kFillIdentity, kFillIdentity, FillSquare(0.5f, 0.5f, 3, 3),
       0.25 * 5000.0},
      {"a square over the whole view", kFillIdentity, kFillIdentity, FillSquare(-7, -5, 9, 4),
       20000.0},
      {"a square beside the view", kFillIdentity, kFillIdentity, FillSquare(1.5f, -1, 2, 1), 0.0},
      {"a square past the far plane", kFillIdentity, kFillIdentity,
       FillSquare(-0.5f, -0.5f, 0.5f, 0.5f, 1.5f), 0.0},
      // 0.5 x 0.5 scaled to 1 x 0.25, then turned: still 0.25 units squared.
      {"a square scaled and turned", turned, kFillIdentity, FillSquare(-0.25f, -0.25f, 0.25f, 0.25f),
       0.25 * 5000.0},
      // Two units in front of the eye the view is 4 wide: a square of side 1 there covers a
      // quarter of the side of the view, 1/16 of its area.
      {"a square in perspective", kFillIdentity, kFillFrustum,
       FillSquare(-0.5f, -0.5f, 0.5f, 0.5f, -2), 20000.0 / 16},
      // A floor at y = -0.5 from behind the eye (z = 5) to z = -5: its part from the near plane
      // (z = -1, where it spans the view's width at y = -0.5) to z = -5 (0.4 wide at y = -0.1)
      // is a trapezoid of (2 + 0.4) / 2 x 0.4 = 0.48.
      {"a floor from behind the eye", kFillIdentity, kFillFrustum,
       {{{-1, -0.5f, 5}, {1, -0.5f, 5}, {1, -0.5f, -5}, {-1, -0.5f, -5}}}, 0.48 * 5000.0},
      {"a square behind the eye", kFillIdentity, kFillFrustum,
       FillSquare(-0.5f, -0.5f, 0.5f, 0.5f, 2), 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FillWeigherC fill(ScreenFillC(row.modelview, row.projection, 200, 100));
    EXPECT_NEAR(PolygonPixels(fill, row.quad.corners, 4), row.pixels, 0.05);
  }
}

TEST(FillWeigherTest, AQuadWeighsItsFillPastTheWeightOfASmallOne) {
  // On a 1024 x 512 view a unit of the view is 512 x 256 pixels.
  const FillWeigherC fill(ScreenFillC(kFillIdentity, kFillIdentity, 1024, 512));
  struct Row {
    FillQuad quad;
    int64_t weight;
  };
  const Row rows[] = {
      {FillSquare(0, 0, 0.01f, 0.01f), FillWeigherC::QUAD_WEIGHT},
      // 64 x 64 pixels, 4,096: still the small quad's weight; 65 x 64, 4,160: 32.5, rounded up.
      {FillSquare(0, 0, 0.125f, 0.25f), 32},
      {FillSquare(-0.125f, 0, 0.001953125f, 0.25f), 33},
      // 96 x 64 pixels: 6,144 / 128.
      {FillSquare(0.5f, -0.5f, 0.6875f, -0.25f), 48},
      // The whole view: 524,288 / 128.
      {FillSquare(-2, -2, 2, 2), 4096},
      {FillSquare(3, 3, 4, 4), FillWeigherC::QUAD_WEIGHT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weight);
    EXPECT_EQ(fill.quad_of(row.quad.corners), row.weight);
  }
  // A corner that is not a number, or not finite, may put the quad anywhere: it weighs the
  // whole view.
  FillQuad broken = FillSquare(0, 0, 0.01f, 0.01f);
  broken.corners[2].X = std::nanf("");
  EXPECT_EQ(fill.quad_of(broken.corners), 4096);
  broken.corners[2].X = INFINITY;
  EXPECT_EQ(fill.quad_of(broken.corners), 4096);
}

TEST(FillWeigherTest, ATriangleWeighsItsFillPastTheWeightOfAFace) {
  // On a 200 x 100 view, 100 x 50 pixels to one unit squared of the view.
  const FillWeigherC fill(ScreenFillC(kFillIdentity, kFillFrustum, 200, 100));
  struct Row {
    const char* name;
    Vector3f a, b, c;
    double pixels;
    int64_t weight;
  };
  const Row rows[] = {
      // Two units in front of the eye the view is 4 wide: a right triangle of legs 2 and 1
      // there covers half of 1 x 0.5 of the view, 0.25 units squared.
      {"a triangle in perspective", {0, 0, -2}, {2, 0, -2}, {0, 1, -2}, 1250.0, 10},
      // One over the view's lower-left half, 20,000 / 2 pixels.
      {"half the view", {-4, -4, -4}, {4, -4, -4}, {-4, 4, -4}, 10000.0, 79},
      // Reaching behind the eye: only its part past the near plane (z = -1) fills. Cut there,
      // it runs from x = +-1 at z = -5 to x = +-0.5 at z = -1, on the floor y = -0.5: on screen
      // a trapezoid of (0.4 + 1) / 2 x 0.4 = 0.28 units squared.
      {"one reaching behind the eye", {-1, -0.5f, -5}, {1, -0.5f, -5}, {0, -0.5f, 3}, 1400.0, 11},
      // Legs of 0.01 of the view: 0.25 pixels, a face's weight.
      {"a small one", {0, 0, -2}, {0.02f, 0, -2}, {0, 0.02f, -2}, 0.25, 8},
      {"one wholly behind the eye", {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, 0.0, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Vector3f corners[3] = {row.a, row.b, row.c};
    EXPECT_NEAR(PolygonPixels(fill, corners, 3), row.pixels, 0.05);
    EXPECT_EQ(fill.face_of(corners, 3), row.weight);
  }
}

TEST(FillWeigherTest, ABoxWeighsTheLeastOnlyWhereEveryFaceInsideItWeighsAFace) {
  // On a 200 x 100 view, 100 pixels to a unit of x and 50 to one of y. Each box has a face
  // across it (at depth `face_z`) whose weight shows what the box may hold: where a face may
  // weigh more than FACE_WEIGHT, the box does not weigh the least.
  FillWeigherC::ProgramsT plain;
  FillWeigherC::ProgramsT long_program;
  long_program.fragment_instructions = 1000;
  FillWeigherC::ProgramsT three;
  three.fragment_instructions = 3;
  FillWeigherC::ProgramsT four;
  four.fragment_instructions = 4;
  FillWeigherC::ProgramsT placing;
  placing.places_vertices = true;
  const ScreenFillC::PolygonModesT filled{true, false, false};
  const ScreenFillC::PolygonModesT outlined{false, true, false};
  const ScreenFillC::PolygonModesT corners{false, false, true};
  struct Row {
    const char* name;
    const float* projection;
    FillWeigherC::ProgramsT programs;
    ScreenFillC::PolygonModesT modes;
    float low[3];
    float high[3];
    float face_z;
    bool least;
    int64_t face_weight;
  };
  const Row rows[] = {
      // 20 x 10 pixels, 200: a face's weight holds 1,024.
      {"small", kFillIdentity, plain, filled, {-0.1f, -0.1f, -0.5f}, {0.1f, 0.1f, 0.5f}, 0, true,
       8},
      // A pixel under 1,000 instructions weighs 1 + 1,000 / 4 = 251: 200 x 251 = 50,200 pixels,
      // 393; 2 x 1 pixels, 502, still a face's weight.
      {"small, under a 1,000-instruction program", kFillIdentity, long_program, filled,
       {-0.1f, -0.1f, -0.5f}, {0.1f, 0.1f, 0.5f}, 0, false, 393},
      {"tiny, under a 1,000-instruction program", kFillIdentity, long_program, filled,
       {-0.01f, -0.01f, -0.5f}, {0.01f, 0.01f, 0.5f}, 0, true, 8},
      // 30 x 20 pixels, 600: under 3 instructions a pixel weighs 1, under 4 it weighs 2, 1,200
      // pixels, 10.
      {"600 pixels, under 3 instructions", kFillIdentity, three, filled, {-0.15f, -0.2f, 0},
       {0.15f, 0.2f, 0}, 0, true, 8},
      {"600 pixels, under 4 instructions", kFillIdentity, four, filled, {-0.15f, -0.2f, 0},
       {0.15f, 0.2f, 0}, 0, false, 10},
      // 100 x 0.1 pixels filled, 10; outlined (GL_LINE), two sides of 100 pixels at the least
      // line width of 6 and two of a pixel: 1,212 pixels, 10.
      {"thin", kFillIdentity, plain, filled, {-0.5f, -0.001f, 0}, {0.5f, 0.001f, 0}, 0, true, 8},
      {"thin, outlined", kFillIdentity, plain, outlined, {-0.5f, -0.001f, 0}, {0.5f, 0.001f, 0},
       0, false, 10},
      // Its four corners as points (GL_POINT) of 20 pixels: 1,600 pixels, 13.
      {"small, as corner points", kFillIdentity, plain, corners, {-0.1f, -0.1f, -0.5f},
       {0.1f, 0.1f, 0.5f}, 0, false, 13},
      // From 2.05 in front of the eye to 0.05 behind it: its ends look small, but a face across
      // it 1.5 in front covers 2 / 1.5 x 0.4 / 1.5 of the view, 133.3 x 13.3 pixels, 14.
      {"reaching the eye's plane", kFillFrustum, plain, filled, {-1, -0.2f, -2.05f},
       {1, 0.2f, 0.05f}, -1.5f, false, 14},
      // Anything a vertex program places weighs as the view's 20,000 pixels, 157.
      {"placed by a vertex program", kFillIdentity, placing, filled, {-0.1f, -0.1f, -0.5f},
       {0.1f, 0.1f, 0.5f}, 0, false, 157},
  };
  ScreenFillC::PointSizingT points;
  points.size = 20.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenFillC screen(kFillIdentity, row.projection, 200, 100);
    screen.set_point_sizing(points);
    screen.set_polygon_modes(row.modes);
    const FillWeigherC weigher(screen, row.programs);
    EXPECT_EQ(weigher.weighs_least_within(row.low, row.high), row.least);
    const float face[4][3] = {{row.low[0], row.low[1], row.face_z},
                              {row.high[0], row.low[1], row.face_z},
                              {row.high[0], row.high[1], row.face_z},
                              {row.low[0], row.high[1], row.face_z}};
    EXPECT_EQ(weigher.face(face, 4), row.face_weight);
  }
}

TEST(FillWeigherTest, ALineSegmentWeighsItsLengthTimesItsWidthOfAtLeastSixPixels) {
  // On an 800 x 600 view: across its width, 800 px long.
  struct Row {
    float width;
    Vector3f from, to;
    int64_t weight;
  };
  const Row rows[] = {
      // 800 x 6 px: a thin line weighs as one 6 px wide, 37.5.
      {1.0f, {-1, 0, 0}, {1, 0, 0}, 38},
      {6.0f, {-1, 0, 0}, {1, 0, 0}, 38},
      // 800 x 10 px, 62.5.
      {10.0f, {-1, 0, 0}, {1, 0, 0}, 63},
      // Half of it outside the view: 400 x 10 px.
      {10.0f, {0, 0, 0}, {3, 0, 0}, 32},
      // A point-like one inside the view fills a pixel's length: 6 px, the least weight.
      {1.0f, {0, 0, 0}, {0, 0, 0}, 1},
      {255.0f, {0, 0, 0}, {0, 0, 0}, 2},
      {255.0f, {2, 0, 0}, {3, 0, 0}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.width << " " << row.from.X << " " << row.to.X);
    ScreenFillC measure(kFillIdentity, kFillIdentity, 800, 600);
    measure.set_line_width(row.width);
    EXPECT_EQ(FillWeigherC(measure).segment_of(row.from, row.to), row.weight);
  }
}

TEST(FillWeigherTest, APointWeighsTheSquareOfItsSize) {
  struct Row {
    float size;
    float largest;
    int64_t weight;
  };
  // 1 px, the least weight; 64 px, 4,096 px (32); 255 px, 65,025 (509); 255 px held to 16 by
  // the sizing, 256 px (2).
  for (const Row& row : {Row{1.0f, 255.0f, 1}, Row{64.0f, 255.0f, 32}, Row{255.0f, 255.0f, 509},
                         Row{255.0f, 16.0f, 2}}) {
    SCOPED_TRACE(row.size);
    ScreenFillC measure(kFillIdentity, kFillIdentity, 800, 600);
    ScreenFillC::PointSizingT sizing;
    sizing.size = row.size;
    sizing.largest = row.largest;
    measure.set_point_sizing(sizing);
    const FillWeigherC fill(measure);
    EXPECT_EQ(fill.point(kFillOrigin), row.weight);
    // Outside the view a point is not drawn, and weighs the least.
    EXPECT_EQ(fill.point(kFillAside), 1);
  }
}

TEST(FillWeigherTest, AStreamOfViewFillingFlaresDrawsAsManyAsTheFramesFillAllows) {
  // 16 threads of 2,000 flares. On an 800 x 600 view, flares 5 units wide each fill the view
  // (3,750 each): 279 of them fit in a frame's 1,048,576. Flares 0.05 wide (20 x 15 pixels)
  // weigh a small quad's 32: all 32,000 fit.
  const FillWeigherC fill(ScreenFillC(kFillIdentity, kFillIdentity, 800, 600));
  const ViewAxes view = ViewAxes::FromModelview(kFillIdentity);
  Pointer<Node> node = new Node();
  struct Row {
    float size;
    int64_t flares;
    int64_t taken;
  };
  for (const Row& row : {Row{5.0f, 279, 279 * 3750}, Row{0.05f, 32000, 32000 * 32}}) {
    SCOPED_TRACE(row.size);
    Pointer<EffectStream> stream = new EffectStream();
    stream->SetTarget(node.Get());
    stream->ThreadCount = EffectStream::MAX_THREADS;
    stream->FlareCount = EffectStream::MAX_FLARES;
    stream->SizeX = stream->SizeY = row.size;
    stream->Radius = 0.1f;
    stream->Length = 0.5f;
    stream->SpreadScale = 0.5f;
    std::vector<float> whole;
    stream->GenerateFlares(view, fill, ColorRGB{1, 1, 1},
                           [&](const EffectStream::Flare& f) { whole.push_back(f.Corners[0].X); });
    ASSERT_EQ(whole.size(), 32000u);
    FrameBudgetC::FrameC frame;
    std::vector<float> drawn;
    stream->GenerateFlares(view, fill, ColorRGB{1, 1, 1},
                           [&](const EffectStream::Flare& f) { drawn.push_back(f.Corners[0].X); });
    EXPECT_EQ(static_cast<int64_t>(drawn.size()), row.flares);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), row.taken);
    // The first ones of the whole draw.
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), whole.begin()));
  }
}

TEST(FillWeigherTest, TrailBillboardsThatFillTheViewAreTakenAsFarAsTheFillAllows) {
  // 1,000 emitters, their billboards the whole 800 x 600 view or 4 x 3 pixels.
  std::vector<Vector3f> positions;
  for (int i = 0; i < 1000; ++i) positions.push_back({0.0005f * static_cast<float>(i), 0, 0});
  Pointer<TriMesh> mesh = effects_test::MakePointMesh(positions);
  const FillWeigherC fill(ScreenFillC(kFillIdentity, kFillIdentity, 800, 600));
  struct Row {
    float size;
    size_t quads;
    int64_t taken;
  };
  for (const Row& row : {Row{4.0f, 279, 279 * 3750}, Row{0.01f, 1000, 1000 * 32}}) {
    SCOPED_TRACE(row.size);
    Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
    effect->SetTarget(mesh.Get());
    effect->EmitterMode = 1;
    effect->TrailCount = 0;
    effect->SizeX = effect->SizeY = row.size;
    ASSERT_TRUE(effect->Fill(kFillIdentity));
    EXPECT_EQ(effect->TakeQuads(fill), 1000u);
    FrameBudgetC::FrameC frame;
    EXPECT_EQ(effect->TakeQuads(fill), row.quads);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), row.taken);
  }
}
