// What the effects draw past the frame's budget, counted as the primitives OpenGL's feedback
// mode reports: the boxes, strips and triangles that fit, and none beyond.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
  BudgetLeave(53);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 10 * per_box);
  EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
  EXPECT_EQ(BudgetFeedbackCount([&] { field->Draw(); }), 0);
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
  BudgetLeave(250);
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
    BudgetLeave(triangles / 2);
    EXPECT_EQ(BudgetFeedbackCount([&] { balls->Draw(); }), triangles / 2);
    EXPECT_EQ(EffectBudget::Left(EffectBudget::PRIMITIVES), 0);
  }
  // A field that does not fit in the frame's steps is not drawn at all.
  EffectBudget::Frame frame;
  EffectBudget::Take(EffectBudget::STEPS, EffectBudget::FRAME_STEPS - balls->DrawSteps() + 1);
  EXPECT_FALSE(balls->Draw());
  EXPECT_EQ(EffectBudget::Used(EffectBudget::PRIMITIVES), 0);
}
