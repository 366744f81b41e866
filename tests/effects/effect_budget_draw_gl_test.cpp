// What the effects draw past the frame's budget, counted as the primitives OpenGL's feedback
// mode reports: the boxes, strips, triangles and billboards that fit, and none beyond; and each
// kind of effect alone at its own caps in a frame of its own, drawn whole or as far as the
// frame's primitives go.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/point_mesh.h"
#include "tests/effects/primitive_feedback.h"

using namespace zel;

namespace {

// Primitives of one draw as feedback mode reports them (points, lines and polygons alike);
// -1 when the buffer of `floats` overflowed.
template <class Draw>
int64_t BudgetFeedbackCount(Draw draw, size_t floats = 4000000) {
  const effects_test::FeedbackCounts counts = effects_test::CountFeedback(draw, floats);
  return counts.overflowed ? -1 : counts.All();
}

// Leaves `left` of the frame's primitives.
void BudgetLeave(int64_t left) {
  FrameBudgetC::take(FrameBudgetC::PRIMITIVES, FrameBudgetC::FRAME_PRIMITIVES - left);
}

class EffectBudgetDrawGlTest : public effects_test::EffectGlTest {
 protected:
  Pointer<TriMesh> target_ = effects_test::MakePointMesh({{0, 0, 0}});
};

}  // namespace

TEST_F(EffectBudgetDrawGlTest, ADisplacementDrawsTheBoxesThatFit) {
  Pointer<EffectTexDisplacement> field = new EffectTexDisplacement();
  field->SetTarget(target_.Get());
  field->FieldSizeX = field->FieldSizeY = 1.0f;
  field->HeightOffset = 0.1f;
  field->CellsX = field->CellsY = 1;
  const int64_t per_box = BudgetFeedbackCount([&] { field->Draw(); });
  ASSERT_GT(per_box, 0);
  field->CellsX = field->CellsY = 20;
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 400 * per_box);
  // Raised boxes take five faces each, small ones the least a face weighs: 53 faces left hold
  // ten boxes, and so do exactly 50; 49 hold nine. What is left beside them stays, too little
  // for a box of the next draw.
  struct Row {
    int64_t faces_left;
    int64_t boxes;
    int64_t faces_after;
  };
  for (const Row& row : {Row{53, 10, 3}, Row{50, 10, 0}, Row{49, 9, 4}, Row{5, 1, 0},
                         Row{4, 0, 4}}) {
    SCOPED_TRACE(row.faces_left);
    FrameBudgetC::FrameC frame;
    BudgetLeave(row.faces_left * FillWeigherC::FACE_WEIGHT);
    EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), row.boxes * per_box);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES),
              row.faces_after * FillWeigherC::FACE_WEIGHT);
    EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 0);
  }
}

TEST_F(EffectBudgetDrawGlTest, ADisplacementAtItsCellCapDrawsWholeAndTheNextOneIsCut) {
  // Two displacements at the cell cap, one after the other in a frame: 128 x 128 raised boxes
  // of five faces, 81,920 faces each. The first draws all 16,384 boxes; the 49,152 faces left
  // hold 9,830 boxes of the second, and two faces' weight is left.
  Pointer<EffectTexDisplacement> fields[2];
  for (Pointer<EffectTexDisplacement>& field : fields) {
    field = new EffectTexDisplacement();
    field->SetTarget(target_.Get());
    field->FieldSizeX = field->FieldSizeY = 1.0f;
    field->HeightOffset = 0.1f;
    field->CellsX = field->CellsY = 1;
  }
  const int64_t per_box = BudgetFeedbackCount([&] { fields[0]->Draw(); });
  ASSERT_GT(per_box, 0);
  for (Pointer<EffectTexDisplacement>& field : fields) field->CellsX = field->CellsY = 1000;
  FrameBudgetC::FrameC frame;
  EXPECT_EQ(BudgetFeedbackCount([&] { fields[0]->Draw(); }), 16384 * per_box);
  EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), 81920 * FillWeigherC::FACE_WEIGHT);
  EXPECT_EQ(BudgetFeedbackCount([&] { fields[1]->Draw(); }), 9830 * per_box);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 2 * FillWeigherC::FACE_WEIGHT);
}

TEST_F(EffectBudgetDrawGlTest, BillboardsCountAsStreamFlaresDo) {
  // Five billboards and no trail: with three flares' worth of primitives and two more left,
  // three fit, and two primitives are left over.
  Pointer<TriMesh> one = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<TriMesh> five = effects_test::MakePointMesh(
      {{0, 0, 0}, {0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}, {0.4f, 0, 0}});
  Pointer<EffectBillboardWithTrail> billboards = new EffectBillboardWithTrail();
  billboards->SetTarget(one.Get());
  billboards->EmitterMode = 1;
  billboards->TrailCount = 0;
  billboards->SizeX = billboards->SizeY = 0.05f;
  const int64_t per_billboard = BudgetFeedbackCount([&] { billboards->Draw(); });
  ASSERT_GT(per_billboard, 0);
  billboards = new EffectBillboardWithTrail();
  billboards->SetTarget(five.Get());
  billboards->EmitterMode = 1;
  billboards->TrailCount = 0;
  billboards->SizeX = billboards->SizeY = 0.05f;
  EXPECT_EQ(BudgetFeedbackCount([&] { billboards->Draw(); }), 5 * per_billboard);
  FrameBudgetC::FrameC frame;
  BudgetLeave(3 * FillWeigherC::QUAD_WEIGHT + 2);
  EXPECT_EQ(BudgetFeedbackCount([&] { billboards->Draw(); }), 3 * per_billboard);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 2);
}

TEST_F(EffectBudgetDrawGlTest, ACurveFieldDrawsItsStripsAsFarAsTheyFit) {
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  field->SetTarget(target_.Get());
  field->Parameters.CurveCount = 6;
  field->Parameters.SampleCount = 101;  // 100 segments a strip
  field->Parameters.BoxSizeX = field->Parameters.BoxSizeY = field->Parameters.BoxSizeZ = 0.5f;
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 600);
  FrameBudgetC::FrameC frame;
  // Two whole strips and half of the third.
  BudgetLeave(250 * FillWeigherC::LINE_WEIGHT);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 250);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 0);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 0);
}

TEST_F(EffectBudgetDrawGlTest, MetaballsDrawTheTrianglesThatFit) {
  Pointer<EffectMetaballs> balls = new EffectMetaballs();
  balls->SetTarget(target_.Get());
  for (int32_t axis = 0; axis < 3; ++axis) {
    balls->GridSize[axis] = 1.5f;
    balls->MaxResolution[axis] = balls->Resolution[axis] = 16;
  }
  balls->Balls[0].Active = 1;
  balls->Balls[0].Radius = 0.3f;
  balls->Update(0.0f);
  ASSERT_TRUE(balls->IsGridValid());
  const int64_t triangles = BudgetFeedbackCount([&] { balls->Draw(); });
  ASSERT_GT(triangles, 100);
  {
    FrameBudgetC::FrameC frame;
    BudgetLeave(triangles / 2 * FillWeigherC::FACE_WEIGHT);
    EXPECT_EQ(BudgetFeedbackCount([&] { balls->Draw(); }), triangles / 2);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 0);
  }
  // A field that does not fit in the frame's steps is not drawn at all.
  FrameBudgetC::FrameC frame;
  FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - balls->DrawSteps() + 1);
  EXPECT_FALSE(balls->Draw());
  EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), 0);
}

TEST_F(EffectBudgetDrawGlTest, AMorphTakesOneSegmentLessThanItsStripHasPoints) {
  Pointer<EffectTCBCurveMorph> morph = new EffectTCBCurveMorph();
  morph->SetTarget(target_.Get());
  morph->Parameters.SampleCount = 101;  // 100 segments
  morph->Parameters.BoxSizeX = morph->Parameters.BoxSizeY = morph->Parameters.BoxSizeZ = 0.5f;
  morph->MorphPosition = 2.5f;
  EXPECT_EQ(BudgetFeedbackCount([&] { morph->Draw(); }), 100);
  struct Row {
    int64_t left;  // of the frame's primitives; all of them when negative
    int64_t drawn;
    int64_t taken;
  };
  for (const Row& row : {Row{-1, 100, 100}, Row{100, 100, 100}, Row{99, 99, 99}, Row{1, 1, 1}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    if (row.left >= 0) BudgetLeave(row.left * FillWeigherC::LINE_WEIGHT);
    const int64_t before = FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES);
    EXPECT_EQ(BudgetFeedbackCount([&] { morph->Draw(); }), row.drawn);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES) - before,
              row.taken * FillWeigherC::LINE_WEIGHT);
  }
}

namespace {

// What one effect drew under feedback and took of the frame it was drawn in.
struct BudgetTaken {
  int64_t drawn;
  int64_t primitives;
  int64_t steps;
};

// Draws in a frame of its own, with room in the feedback buffer for a million segments.
BudgetTaken BudgetInAFrameOfItsOwn(const std::function<void()>& draw) {
  FrameBudgetC::FrameC frame;
  const int64_t drawn = BudgetFeedbackCount(draw, 8000000);
  return {drawn, FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES),
          FrameBudgetC::get_used(FrameBudgetC::STEPS)};
}

// A stream at its flare cap, its flares small and inside the view.
Pointer<EffectStream> BudgetSmallStream(Node& target, int32_t threads, int32_t flares) {
  Pointer<EffectStream> stream = new EffectStream();
  stream->SetTarget(&target);
  stream->ThreadCount = threads;
  stream->FlareCount = flares;
  stream->SizeX = stream->SizeY = 0.05f;
  stream->Radius = 0.1f;
  stream->Length = 0.5f;
  stream->SpreadScale = 0.5f;
  return stream;
}

// A metaball effect at its cell cap, 128^3 cells over the view, with eight small balls.
Pointer<EffectMetaballs> BudgetFullMetaballs(bool grid_points) {
  Pointer<EffectMetaballs> balls = new EffectMetaballs();
  for (int32_t axis = 0; axis < 3; ++axis) {
    balls->GridSize[axis] = 1.5f;
    balls->MaxResolution[axis] = balls->Resolution[axis] = 128;
  }
  balls->DrawGridPoints = grid_points ? 1 : 0;
  for (int32_t b = 0; b < EffectMetaballs::BALL_COUNT; ++b) {
    EffectMetaballs::Ball& ball = balls->Balls[b];
    ball.Active = 1;
    ball.Radius = 0.06f;
    ball.Centre[0] = -0.56f + 0.16f * static_cast<float>(b);
    ball.Centre[1] = 0.3f * std::sin(static_cast<float>(b));
    ball.Centre[2] = 0.1f;
  }
  return balls;
}

}  // namespace

TEST_F(EffectBudgetDrawGlTest, EachKindAloneAtItsCapsDrawsAsFarAsAFrameOfItsOwnHolds) {
  Pointer<Node> node = new Node();
  // What one flare, one box and one billboard come to in feedback.
  const int64_t per_quad = BudgetFeedbackCount([&] { BudgetSmallStream(*node, 1, 1)->Draw(); });
  ASSERT_GT(per_quad, 0);
  int64_t per_box = 0;
  {
    Pointer<EffectTexDisplacement> one = new EffectTexDisplacement();
    one->SetTarget(target_.Get());
    one->FieldSizeX = one->FieldSizeY = 1.0f;
    one->HeightOffset = 0.1f;
    one->CellsX = one->CellsY = 1;
    per_box = BudgetFeedbackCount([&] { one->Draw(); });
  }
  ASSERT_GT(per_box, 0);
  // The metaballs' surface alone, outside any frame.
  int64_t triangles = 0;
  {
    Pointer<EffectMetaballs> probe = BudgetFullMetaballs(false);
    probe->SetTarget(target_.Get());
    probe->Update(0.0f);
    triangles = BudgetFeedbackCount([&] { probe->Draw(); });
  }
  ASSERT_GT(triangles, 1000);
  ASSERT_LT(triangles * FillWeigherC::FACE_WEIGHT, FrameBudgetC::FRAME_PRIMITIVES);

  // A thousand emitters inside the view, each circling a little.
  std::vector<Vector3f> emitters;
  for (int i = 0; i < 1000; ++i) {
    emitters.push_back({-0.9f + 0.0018f * static_cast<float>(i), 0.6f * std::sin(0.37f * i), 0});
  }
  Pointer<TriMesh> emitter_mesh = effects_test::MakePointMesh(emitters);

  constexpr int64_t kAll = FrameBudgetC::FRAME_PRIMITIVES;
  constexpr int64_t kSamples = int64_t{1} << 22;
  struct Row {
    const char* kind;
    std::function<BudgetTaken()> run;
    int64_t drawn;
    int64_t primitives;
    int64_t steps;
  };
  const Row rows[] = {
      // 16 threads of 2,000 flares, 32 primitives each: whole.
      {"stream at its flare cap",
       [&] {
         Pointer<EffectStream> stream = BudgetSmallStream(*node, EffectStream::MAX_THREADS,
                                                          EffectStream::MAX_FLARES);
         stream->Update(0.0f);
         return BudgetInAFrameOfItsOwn([&] { stream->Draw(); });
       },
       32000 * per_quad, 32000 * FillWeigherC::QUAD_WEIGHT, 0},
      // 128 x 128 raised boxes of five faces: whole.
      {"displacement at its cell cap",
       [&] {
         Pointer<EffectTexDisplacement> field = new EffectTexDisplacement();
         field->SetTarget(target_.Get());
         field->FieldSizeX = field->FieldSizeY = 1.0f;
         field->HeightOffset = 0.1f;
         field->CellsX = field->CellsY = EffectTexDisplacement::MAX_CELLS;
         return BudgetInAFrameOfItsOwn([&] { field->Draw(); });
       },
       16384 * per_box, 81920 * FillWeigherC::FACE_WEIGHT, 0},
      // 1,000 passes over the tree drawing a segment behind each of 1,000 emitters, and the
      // emitters' billboards: whole.
      {"trail at its pass cap over 1,000 emitters",
       [&] {
         Pointer<EffectBillboardWithTrail> trail = new EffectBillboardWithTrail();
         trail->SetTarget(emitter_mesh.Get());
         trail->EmitterMode = 1;
         trail->SizeX = trail->SizeY = 0.01f;
         trail->TrailCount = EffectBillboardWithTrail::MAX_TRAIL_COUNT;
         trail->OffsetType = 1;
         trail->Amplitude = 0.05f;
         trail->Update(0.0f);
         return BudgetInAFrameOfItsOwn([&] { trail->Draw(); });
       },
       1000000 + 1000 * per_quad, 1000000 + 1000 * FillWeigherC::QUAD_WEIGHT, 1000},
      // 64 strips of 65,535 segments: the frame's 1,048,576 primitives hold its first 16 strips
      // and 16 segments of the 17th; all 2^22 samples are computed.
      {"curve field at its sample cap",
       [&] {
         Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
         field->SetTarget(target_.Get());
         field->Parameters.CurveCount = 64;
         field->Parameters.SampleCount = 1 << 16;
         field->Parameters.BoxSizeX = field->Parameters.BoxSizeY =
             field->Parameters.BoxSizeZ = 0.5f;
         return BudgetInAFrameOfItsOwn([&] { field->Draw(); });
       },
       kAll, kAll, kSamples},
      // The same curves, one strip of 65,535 segments drawn of them: whole.
      {"curve morph at its sample cap",
       [&] {
         Pointer<EffectTCBCurveMorph> morph = new EffectTCBCurveMorph();
         morph->SetTarget(target_.Get());
         morph->Parameters.CurveCount = 64;
         morph->Parameters.SampleCount = 1 << 16;
         morph->Parameters.BoxSizeX = morph->Parameters.BoxSizeY =
             morph->Parameters.BoxSizeZ = 0.5f;
         morph->MorphPosition = 7.25f;
         return BudgetInAFrameOfItsOwn([&] { morph->Draw(); });
       },
       65535, 65535, kSamples},
      // 128^3 cells and all eight balls, laid out and drawn in their first frame: the layout's
      // 129^3 points and 128^3 cells, the field's 129^3 points x 9 and 128^3 cells. The
      // surface whole (8 primitives a triangle), then the grid points as far as the frame's
      // primitives go (one each) of 129^3.
      {"metaballs at their cell cap with eight balls",
       [&] {
         Pointer<EffectMetaballs> balls = BudgetFullMetaballs(true);
         balls->SetTarget(target_.Get());
         return BudgetInAFrameOfItsOwn([&] {
           balls->Update(0.0f);
           balls->Draw();
         });
       },
       triangles + kAll - triangles * FillWeigherC::FACE_WEIGHT, kAll,
       int64_t{129 * 129 * 129} + 128 * 128 * 128 + int64_t{129 * 129 * 129} * 9 +
           128 * 128 * 128},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    const BudgetTaken taken = row.run();
    EXPECT_EQ(taken.drawn, row.drawn);
    EXPECT_EQ(taken.primitives, row.primitives);
    EXPECT_EQ(taken.steps, row.steps);
  }
  EXPECT_EQ(rows[5].steps, 25661194);
}
