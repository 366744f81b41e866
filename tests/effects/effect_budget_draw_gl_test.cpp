// What the effects draw past the frame's budget, counted as the primitives OpenGL's feedback
// mode reports: the boxes, strips, triangles and billboards that fit, and none beyond; and an
// effect alone at its own cap drawn whole.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/effect_budget.h"
#include "engine/scene/tri_mesh.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/effects/point_mesh.h"

using namespace zel;

namespace {

// Primitives of one draw as feedback mode reports them (points, lines and polygons alike);
// -1 when the buffer overflowed.
template <class Draw>
int64_t BudgetFeedbackCount(Draw draw) {
  std::vector<GLfloat> feedback(4000000);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D, feedback.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint used = glRenderMode(GL_RENDER);
  if (used < 0) return -1;
  int64_t count = 0;
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLint>(feedback[static_cast<size_t>(i)]);
    if (token == GL_POLYGON_TOKEN) {
      i += 2 + 3 * static_cast<GLint>(feedback[static_cast<size_t>(i + 1)]);
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      i += 1 + 2 * 3;
    } else if (token == GL_POINT_TOKEN) {
      i += 1 + 3;
    } else {
      i += 1;
      continue;
    }
    ++count;
  }
  return count;
}

// Leaves `left` of the frame's primitives.
void BudgetLeave(int64_t left) {
  EffectBudget::Take(EffectBudget::PRIMITIVES, EffectBudget::FRAME_PRIMITIVES - left);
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
  // Raised boxes take five faces each: 53 faces left hold ten boxes.
  EffectBudget::Frame frame;
  BudgetLeave(53 * EffectBudget::FACE_WEIGHT);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 10 * per_box);
  EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 0);
}

TEST_F(EffectBudgetDrawGlTest, ADisplacementAtItsCellCapDrawsWholeAndTheNextOneIsCut) {
  // Two displacements at the cell cap, one after the other in a frame: 128 x 128 raised boxes
  // of five faces, 81,920 faces each. The first draws all 16,384 boxes; the 49,152 faces left
  // hold 9,830 boxes of the second, and the frame's faces are used up.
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
  EffectBudget::Frame frame;
  EXPECT_EQ(BudgetFeedbackCount([&] { fields[0]->Draw(); }), 16384 * per_box);
  EXPECT_EQ(EffectBudget::Used(EffectBudget::PRIMITIVES), 81920 * EffectBudget::FACE_WEIGHT);
  EXPECT_EQ(BudgetFeedbackCount([&] { fields[1]->Draw(); }), 9830 * per_box);
  EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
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
  EffectBudget::Frame frame;
  BudgetLeave(3 * EffectBudget::QUAD_WEIGHT + 2);
  EXPECT_EQ(BudgetFeedbackCount([&] { billboards->Draw(); }), 3 * per_billboard);
  EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 2);
}

TEST_F(EffectBudgetDrawGlTest, ACurveFieldDrawsItsStripsAsFarAsTheyFit) {
  Pointer<EffectTCBCurveField> field = new EffectTCBCurveField();
  field->SetTarget(target_.Get());
  field->Parameters.CurveCount = 6;
  field->Parameters.SampleCount = 101;  // 100 segments a strip
  field->Parameters.BoxSizeX = field->Parameters.BoxSizeY = field->Parameters.BoxSizeZ = 0.5f;
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 600);
  EffectBudget::Frame frame;
  // Two whole strips and half of the third.
  BudgetLeave(250 * EffectBudget::LINE_WEIGHT);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 250);
  EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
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
    EffectBudget::Frame frame;
    BudgetLeave(triangles / 2 * EffectBudget::FACE_WEIGHT);
    EXPECT_EQ(BudgetFeedbackCount([&] { balls->Draw(); }), triangles / 2);
    EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
  }
  // A field that does not fit in the frame's steps is not drawn at all.
  EffectBudget::Frame frame;
  EffectBudget::Take(EffectBudget::STEPS, EffectBudget::FRAME_STEPS - balls->DrawSteps() + 1);
  EXPECT_FALSE(balls->Draw());
  EXPECT_EQ(EffectBudget::Used(EffectBudget::PRIMITIVES), 0);
}
