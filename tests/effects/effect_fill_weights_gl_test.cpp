// What the effects' lines, points and faces weigh of the frame's primitives, each by what it
// fills on screen (one for every 128 px, at least 1 for a line segment or a point, 8 for a
// face, 32 for a blended quad), and that an effect draws them in order as far as they fit and
// no further, counted as drawn by OpenGL's feedback mode. The views are 800 x 600 with identity
// matrices: x and y from -1 to 1 span the view, a pixel of x is 1/400 and of y 1/300 (the
// drawable is smaller; feedback counts what is sent).

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_spikes.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/frame_budget.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/point_mesh.h"
#include "tests/effects/primitive_feedback.h"
#include "tests/effects/quad_mesh.h"

using namespace zel;
using effects_test::CountFeedback;
using effects_test::FeedbackCounts;

namespace {

class EffectFillWeightsGlTest : public effects_test::EffectGlTest {
 protected:
  void SetUp() override {
    EffectGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    glViewport(0, 0, 800, 600);
  }
};

// Leaves `left` of the frame's primitives.
void FillLeave(int64_t left) {
  FrameBudgetC::take(FrameBudgetC::PRIMITIVES, FrameBudgetC::FRAME_PRIMITIVES - left);
}

// Curves between two points of the mesh by way of two keys at the origin (a box of no size),
// sampled at their four keys: from x = -10 to the middle of the view (400 px on screen), a
// point there (1 px at the least), and on to x = 10 (400 px).
template <class Curves>
void SetCrossingCurves(Curves& curves, TriMesh& target, int32_t count, float line_width) {
  curves.SetTarget(&target);
  TCBCurveParameters& p = curves.Parameters;
  p.Layout = 2;
  p.CurveCount = count;
  p.SegmentCount = 3;
  p.BoxSizeX = p.BoxSizeY = p.BoxSizeZ = 0.0f;
  p.SampleCount = 4;
  p.LineWidth = line_width;
}

}  // namespace

TEST_F(EffectFillWeightsGlTest, CurveSegmentsWeighTheirLengthOnScreenTimesTheLineWidth) {
  Pointer<TriMesh> line = effects_test::MakePointMesh({{-10, 0, 0}, {10, 0, 0}});
  struct Row {
    float width;
    int64_t left;  // of the frame's primitives
    int64_t drawn;
    int64_t taken;
  };
  // Three curves of three segments. At width 10 they weigh 32 (4,000 / 128 px), 1 and 32; at
  // 255, 797 (102,000 px), 2 (255 px) and 797; at width 1 as at 6, a thin line's least width
  // for its weight: 19 (2,400 px), 1 and 19. Cut short, the strips stop at the first segment
  // that does not fit: 100 hold the first curve's 65 and the second's 32 and 1, its last 32
  // not; what is left beside them stays in the frame.
  for (const Row& row : {Row{1.0f, FrameBudgetC::FRAME_PRIMITIVES, 9, 117},
                         Row{10.0f, FrameBudgetC::FRAME_PRIMITIVES, 9, 195},
                         Row{255.0f, FrameBudgetC::FRAME_PRIMITIVES, 9, 4788},
                         Row{10.0f, 195, 9, 195}, Row{10.0f, 194, 8, 163},
                         Row{10.0f, 100, 5, 98}, Row{255.0f, 797, 1, 797}}) {
    SCOPED_TRACE(testing::Message() << row.width << " " << row.left);
    Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
    SetCrossingCurves(*field, *line, 3, row.width);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
    EXPECT_EQ(CountFeedback([&] { field->Draw(); }).lines, row.drawn);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.taken);
    // A strip cut short says so.
    EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES) - refusals,
              row.drawn < 9 ? 1 : 0);
  }
}

TEST_F(EffectFillWeightsGlTest, AMorphsSegmentsWeighTheirLengthOnScreenTimesTheLineWidth) {
  // The curves alike, the blend of two of them is the same strip: 32, 1 and 32 at width 10.
  Pointer<TriMesh> line = effects_test::MakePointMesh({{-10, 0, 0}, {10, 0, 0}});
  Pointer<EffectTCBCurveMorph> morph = new EffectTCBCurveMorph();
  SetCrossingCurves(*morph, *line, 2, 10.0f);
  morph->MorphPosition = 0.5f;
  struct Row {
    int64_t left;
    int64_t drawn;
  };
  for (const Row& row : {Row{65, 3}, Row{64, 2}, Row{33, 2}, Row{32, 1}, Row{31, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { morph->Draw(); }).lines, row.drawn);
  }
}

TEST_F(EffectFillWeightsGlTest, TrailSegmentsWeighTheirLengthOnScreenTimesTheLineWidth) {
  // The emitter at the origin circles by half a turn a pass: phase pi/2 at time 0 and half a
  // turn less each second back, four passes over four seconds. Each segment goes from (0.5, 0)
  // to (-0.5, 0) or back, 400 px on screen; at width 10 each weighs 32, and so does the small
  // billboard drawn after them.
  Pointer<TriMesh> target = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectBillboardWithTrail> trail = new EffectBillboardWithTrail();
  trail->SetTarget(target.Get());
  trail->SizeX = trail->SizeY = 0.01f;
  trail->LineWidth = 10.0f;
  trail->TrailCount = 4;
  trail->TrailLength = 4.0f;
  trail->OffsetType = 1;
  trail->Amplitude = 0.5f;
  trail->PhaseShift = HalfPi();
  trail->PhaseSpeed = Pi();
  trail->Update(0.0f);
  // What the billboard comes to in feedback, drawn with its trail outside a frame.
  const int64_t per_quad = CountFeedback([&] { trail->Draw(); }).polygons;
  ASSERT_GT(per_quad, 0);
  struct Row {
    int64_t left;
    int64_t segments;
    int64_t quads;
    int64_t taken;
  };
  for (const Row& row : {Row{160, 4, 1, 160}, Row{159, 4, 0, 128}, Row{100, 3, 0, 96},
                         Row{31, 0, 0, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    const FeedbackCounts drawn = CountFeedback([&] { trail->Draw(); });
    EXPECT_EQ(drawn.lines, row.segments);
    EXPECT_EQ(drawn.polygons, row.quads * per_quad);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.taken);
  }
}

TEST_F(EffectFillWeightsGlTest, GridPointsWeighTheSquareOfThePointSizeInEffect) {
  // The eight points of one cell, inside the view, and no ball: points only.
  Pointer<TriMesh> target = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectMetaballs> balls = new EffectMetaballs();
  balls->SetTarget(target.Get());
  for (int32_t axis = 0; axis < 3; ++axis) {
    balls->GridSize[axis] = 1.0f;
    balls->MaxResolution[axis] = balls->Resolution[axis] = 1;
  }
  balls->DrawGridPoints = 1;
  balls->Update(0.0f);
  ASSERT_TRUE(balls->IsGridValid());
  struct Row {
    float size;
    float largest;  // GL_POINT_SIZE_MAX
    int64_t left;
    int64_t drawn;
    int64_t taken;
  };
  // 1 px weighs the least, 1; 32 px points fill 1,024 px, 8 each; 64 px held to 16 px by the
  // point parameters fill 256, 2 each.
  for (const Row& row : {Row{1.0f, 255.0f, 8, 8, 8}, Row{32.0f, 255.0f, 64, 8, 64},
                         Row{32.0f, 255.0f, 31, 3, 24}, Row{64.0f, 16.0f, 16, 8, 16},
                         Row{64.0f, 16.0f, 5, 2, 4}}) {
    SCOPED_TRACE(testing::Message() << row.size << " " << row.left);
    glPointSize(row.size);
    glPointParameterf(GL_POINT_SIZE_MAX, row.largest);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { balls->Draw(); }).points, row.drawn);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.taken);
  }
  glPointSize(1.0f);
  glPointParameterf(GL_POINT_SIZE_MAX, 255.0f);
}

TEST_F(EffectFillWeightsGlTest, DisplacementBoxesWeighWhatTheirFacesFill) {
  // 2 x 2 boxes of half the view's height and width, about its middle: a box's top face fills
  // 30,000 px (235), its four sides stand edge-on to the view and weigh a face's least, 8: 267
  // a box, drawn whole or not.
  Pointer<TriMesh> target = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectTexDisplacement> field = new EffectTexDisplacement();
  field->SetTarget(target.Get());
  field->CellsX = field->CellsY = 1;
  field->FieldSizeX = field->FieldSizeY = 0.5f;
  field->HeightScale = 0.0f;
  field->HeightOffset = 0.5f;
  const int64_t per_box = CountFeedback([&] { field->Draw(); }).polygons;
  ASSERT_GT(per_box, 0);
  field->FieldSizeX = field->FieldSizeY = 1.0f;
  field->CellsX = field->CellsY = 2;
  struct Row {
    int64_t left;
    int64_t boxes;
  };
  for (const Row& row : {Row{1068, 4}, Row{1067, 3}, Row{800, 2}, Row{266, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { field->Draw(); }).polygons, row.boxes * per_box);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.boxes * 267);
  }
}

TEST_F(EffectFillWeightsGlTest, MetaballTrianglesWeighWhatTheyFill) {
  // One cell and one ball below it: the field is the same at the four corners of each face of
  // the cell toward the view, so the surface crosses the cell as a square, two triangles split
  // along its diagonal. Scaled to 1 x 0.9 of the view's 2 x 2, each triangle covers 0.45 of
  // its 4: 54,000 px, 422.
  Pointer<TriMesh> target = effects_test::MakePointMesh({{0, 0, 0}});
  Pointer<EffectMetaballs> balls = new EffectMetaballs();
  balls->SetTarget(target.Get());
  for (int32_t axis = 0; axis < 3; ++axis) {
    balls->GridSize[axis] = 2.0f;
    balls->MaxResolution[axis] = balls->Resolution[axis] = 1;
  }
  balls->IsoLevel = 0.25f;
  balls->Balls[0].Active = 1;
  balls->Balls[0].Radius = 1.0f;
  balls->Balls[0].Centre[2] = -1.0f;
  balls->Update(0.0f);
  ASSERT_TRUE(balls->IsGridValid());
  glScalef(0.5f, 0.45f, 1.0f);
  ASSERT_EQ(CountFeedback([&] { balls->Draw(); }).polygons, 2);
  struct Row {
    int64_t left;
    int64_t drawn;
  };
  for (const Row& row : {Row{844, 2}, Row{843, 1}, Row{422, 1}, Row{421, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { balls->Draw(); }).polygons, row.drawn);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.drawn * 422);
  }
}

TEST_F(EffectFillWeightsGlTest, BillboardsAndSpikesWeighWhatTheyFill) {
  // Three points, each a billboard or spike quad over the whole view (480,000 px: 3,750).
  const std::vector<Vector3f> at = {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 0.2f}};
  const std::vector<Vector3f> toward_view = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  Pointer<TriMesh> one = effects_test::MakePointMesh({at[0]});
  Pointer<TriMesh> points = effects_test::MakePointMesh(at, toward_view);
  Pointer<EffectBillboard> billboards = new EffectBillboard();
  billboards->SetTarget(one.Get());
  billboards->SizeX = billboards->SizeY = 2.0f;
  // What a quad comes to in feedback, drawn outside a frame.
  const int64_t per_quad = CountFeedback([&] { billboards->Draw(); }).polygons;
  ASSERT_GT(per_quad, 0);
  billboards = new EffectBillboard();
  billboards->SetTarget(points.Get());
  billboards->SizeX = billboards->SizeY = 2.0f;
  struct Row {
    int64_t left;
    int64_t quads;
  };
  for (const Row& row : {Row{3 * 3750, 3}, Row{3 * 3750 - 1, 2}, Row{3749, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { billboards->Draw(); }).polygons, row.quads * per_quad);
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.quads * 3750);
  }
  // A spike of normal z: its first quad faces the view (3,750 at 2 x 2), the other two, 1 x 1,
  // stand edge-on to it and weigh a quad's least, 32: 3,814 a spike, drawn quad by quad.
  Pointer<EffectSpikes> spikes = new EffectSpikes();
  spikes->SetTarget(points.Get());
  spikes->A.SizeX = spikes->A.SizeY = 2.0f;
  spikes->B.SizeX = spikes->B.SizeY = spikes->C.SizeX = spikes->C.SizeY = 1.0f;
  for (const Row& row : {Row{3 * 3814, 9}, Row{3814 + 3750 + 31, 4}, Row{3813, 2}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(CountFeedback([&] { spikes->Draw(); }).polygons, row.quads * per_quad);
  }
}

namespace {

// Draws the mesh twice in a frame through its model effect, the arrays pointed at it as the
// renderer's mesh draw points them: the first draw is stored geometry drawn whole, the second
// counted. What the second draws.
FeedbackCounts DrawAgain(TriMesh& mesh) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, mesh.GetVertices());
  EffectModel::DrawMeshTriangles(mesh);
  const FeedbackCounts again = CountFeedback([&] { EffectModel::DrawMeshTriangles(mesh); });
  glDisableClientState(GL_VERTEX_ARRAY);
  return again;
}

}  // namespace

TEST_F(EffectFillWeightsGlTest, AModelDrawnAgainDrawsTheTrianglesThatFitAndSaysWhenItIsCut) {
  // The unit quad covers a quarter of the view; each of its two triangles 60,000 px, 469.
  Pointer<TriMesh> quad = effects_test::MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  struct Row {
    int64_t left;
    int64_t drawn;
  };
  for (const Row& row : {Row{938, 2}, Row{937, 1}, Row{469, 1}, Row{468, 0}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
    EXPECT_EQ(DrawAgain(*quad).polygons, row.drawn);
    // What is left beside the triangles drawn stays in the frame; a cut mesh says so.
    EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), row.left - row.drawn * 469);
    EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES) - refusals,
              row.drawn < 2 ? 1 : 0);
  }
}

TEST_F(EffectFillWeightsGlTest, TrianglesWeighWhatTheirPolygonModeDraws) {
  // A Render State layer may leave outlines or corner points in place of fills. Each triangle
  // of the unit quad has sides of 400, 300 and 500 px: outlined 10 px wide 12,000 px (94),
  // 255 px wide 306,000 (2,391); its corners as points of 255 px 3 x 65,025 = 195,075 (1,525);
  // filled 60,000 (469), whatever the line width and point size.
  Pointer<TriMesh> quad = effects_test::MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  struct Row {
    const char* name;
    GLenum mode;
    float width;
    int64_t weight;
    int64_t sent;  // feedback primitives a triangle sends
  };
  const Row rows[] = {{"outlined", GL_LINE, 10.0f, 94, 3},
                      {"wide outlines", GL_LINE, 255.0f, 2391, 3},
                      {"corners", GL_POINT, 10.0f, 1525, 3},
                      {"filled", GL_FILL, 255.0f, 469, 1}};
  glPointSize(255.0f);
  for (const Row& row : rows) {
    glPolygonMode(GL_FRONT_AND_BACK, row.mode);
    glLineWidth(row.width);
    for (const int64_t drawn : {2, 1}) {
      SCOPED_TRACE(testing::Message() << row.name << ", room for " << drawn);
      FrameBudgetC::FrameC frame;
      const int64_t left = 2 * row.weight - (drawn == 2 ? 0 : 1);
      FillLeave(left);
      EXPECT_EQ(DrawAgain(*quad).All(), drawn * row.sent);
      EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), left - drawn * row.weight);
    }
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glLineWidth(1.0f);
  glPointSize(1.0f);
}

TEST_F(EffectFillWeightsGlTest, AStripDrawnAgainDrawsEveryTriangleThatFits) {
  // Four triangles from six indices, each half the unit quad: 469 each.
  Pointer<TriMesh> strip =
      effects_test::MakeQuadMesh(TriMesh::TRIANGLE_STRIP, 4, {0, 1, 2, 3, 0, 1});
  struct Row {
    int64_t left;
    int64_t drawn;
  };
  for (const Row& row : {Row{4 * 469, 4}, Row{3 * 469, 3}, Row{469, 1}}) {
    SCOPED_TRACE(row.left);
    FrameBudgetC::FrameC frame;
    FillLeave(row.left);
    EXPECT_EQ(DrawAgain(*strip).polygons, row.drawn);
  }
}

TEST_F(EffectFillWeightsGlTest, MeshesOfTheirOwnIndexContainersAreEachDrawnWholeOnceAFrame) {
  // Two meshes, each with an index container of its own, both over what the frame has left
  // (two triangles of 469 each): the first draw of each in the frame is stored geometry, whole.
  Pointer<TriMesh> first = effects_test::MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  Pointer<TriMesh> second = effects_test::MakeQuadMesh(TriMesh::TRIANGLES, 2, {0, 1, 2, 1, 3, 2});
  ASSERT_NE(first->GetIndexContainer(), second->GetIndexContainer());
  FrameBudgetC::FrameC frame;
  FillLeave(100);
  glEnableClientState(GL_VERTEX_ARRAY);
  for (TriMesh* mesh : {first.Get(), second.Get()}) {
    glVertexPointer(3, GL_FLOAT, 0, mesh->GetVertices());
    EXPECT_EQ(CountFeedback([&] { EffectModel::DrawMeshTriangles(*mesh); }).polygons, 2);
  }
  // Drawn again in the same frame, each is counted, and nothing of either fits.
  for (TriMesh* mesh : {first.Get(), second.Get()}) {
    glVertexPointer(3, GL_FLOAT, 0, mesh->GetVertices());
    EXPECT_EQ(CountFeedback([&] { EffectModel::DrawMeshTriangles(*mesh); }).polygons, 0);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 100);
}
