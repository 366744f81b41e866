// What the flat draws fill, read from the OpenGL state they are drawn in: a quad by the polygon
// modes in effect, a clear by the scissor.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "device_window_fixture.h"
#include "runtime/frame_budget.h"
#include "runtime/layout_fill.h"
#include "runtime/opengl_device.h"
#include "runtime/vector2.h"
#include "tests/platform/frame_with_left.h"
#include "tests/platform/pixel_projection.h"

namespace {

// The device window with a projection of its pixels.
class LayoutFillGlTest : public device_window_test::DeviceWindowTest {
 protected:
  void SetUp() override {
    DeviceWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_device->activate();
    // The device leaves its viewport's scissor on.
    glDisable(GL_SCISSOR_TEST);
    gl_test::project_pixels(WIDTH, HEIGHT);
  }
  void TearDown() override {
    // A skipped SetUp made no context to put back.
    if (IsSkipped()) return;
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glDisable(GL_SCISSOR_TEST);
  }
};

TEST_F(LayoutFillGlTest, AQuadFillsWhatItsPolygonModesDraw) {
  // 100 x 50 from (100, 100): 5,000 pixels of area, 300 of outline.
  const Vector2C quad[4] = {Vector2C(100, 100), Vector2C(200, 100), Vector2C(200, 150),
                            Vector2C(100, 150)};
  struct Row {
    const char* name;
    GLenum front;
    GLenum back;
    double pixels;
  };
  const Row rows[] = {
      {"filled", GL_FILL, GL_FILL, 5000.0},
      // The outline at a line width of 4.
      {"outlined", GL_LINE, GL_LINE, 1200.0},
      // The four corners at a point size of 20.
      {"corners", GL_POINT, GL_POINT, 1600.0},
      // Whichever side draws the most.
      {"filled front, outlined back", GL_FILL, GL_LINE, 5000.0},
      {"corners in front, outlined back", GL_POINT, GL_LINE, 1600.0},
  };
  glLineWidth(4.0f);
  glPointSize(20.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    glPolygonMode(GL_FRONT, row.front);
    glPolygonMode(GL_BACK, row.back);
    EXPECT_NEAR(LayoutFillC::current().get_quad_pixels(quad), row.pixels, 0.01);
  }
  // Off the view, nothing.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  const Vector2C away[4] = {Vector2C(-300, 100), Vector2C(-200, 100), Vector2C(-200, 150),
                            Vector2C(-300, 150)};
  EXPECT_EQ(LayoutFillC::current().get_quad_pixels(away), 0.0);
}

TEST_F(LayoutFillGlTest, AClearFillsTheViewportOrItsPartUnderTheScissor) {
  EXPECT_NEAR(LayoutFillC::get_clear_pixels(), 640.0 * 480.0, 1e-9);
  glEnable(GL_SCISSOR_TEST);
  glScissor(600, 400, 100, 100);
  EXPECT_NEAR(LayoutFillC::get_clear_pixels(), 40.0 * 80.0, 1e-9);
  glScissor(-50, 10, 100, 20);
  EXPECT_NEAR(LayoutFillC::get_clear_pixels(), 50.0 * 20.0, 1e-9);
  glScissor(700, 10, 100, 20);
  EXPECT_EQ(LayoutFillC::get_clear_pixels(), 0.0);
  // A clear of nothing still weighs the least a quad does.
  const gl_test::FrameWithLeft frame(63);
  EXPECT_TRUE(LayoutFillC::take_clear());
  EXPECT_FALSE(LayoutFillC::take_clear());
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 31);
}

}  // namespace
