/*
 * Tests OpenGLViewportC's scissor and projection setup against a live GL context, which a 64 x 64
 * device window provides. Each test builds its own viewport and sets its pixel dimension, its
 * layout and its frame. It then calls set_ortho_pixel, set_ortho or set_perspective and compares
 * the viewport's stored values (get_scissor, get_projection) with the GL state read back.
 * Table-driven cases cover rounding, clipping, scaling, degenerate sizes and non-finite input. The
 * last test clobbers GL state and checks that activate puts back the most recent projection, the
 * scissor and an identity modelview.
 */
#include "runtime/opengl_viewport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "platform/x11/x11_display.h"
#include "runtime/opengl_device.h"
#include "tests/platform/display_required.h"

namespace {

// Scissoring and projections need a current context: a small device window provides it.
class OpenGLViewportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipped without an X server, because every check here reads state from a current GL context.
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    m_device = std::make_unique<OpenGLDeviceC>();
    // The window only supplies the context; each viewport sets its own dimension, independent of
    // this 64 x 64 size.
    ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
    m_device->activate();
  }

  // Copies GL's scissor box, in the order x, y, width, height, into plain ints for comparison.
  static void read_scissor(int out[4]) {
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    for (int i = 0; i < 4; ++i) out[i] = box[i];
  }

  static void read_matrix(GLenum which, double out[16]) { glGetDoublev(which, out); }

  // True only when all 16 matrix entries are neither NaN nor infinite.
  static bool finite(const double m[16]) {
    for (int i = 0; i < 16; ++i) {
      if (!std::isfinite(m[i])) return false;
    }
    return true;
  }

  // GL matrices are column-major, so entries 0, 5, 10 and 15 form the diagonal, the indices for
  // which i % 5 == 0.
  static void expect_identity(GLenum which) {
    double m[16];
    read_matrix(which, m);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0) << i;
  }

  std::unique_ptr<OpenGLDeviceC> m_device;
};

struct ScissorCase {
  const char* name;
  Box2C layout;
  // Together with layout, these decide the scale: the layout width maps onto width pixels,
  // starting at x.
  int x, y, width, height;  // the viewport's origin and size
  Box2C box;
  // The scissor expected from GL and from get_scissor, as x, y, width, height.
  int expected[4];
};

TEST_F(OpenGLViewportTest, ScissorsTheBoxWithinTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Every case uses this frame, so boxes are clipped to 0..640 x 0..480 layout units.
  const Box2C screen({0, 0}, {640, 480});
  // Worked cases: "rounded" expects 10, 21, 10, 10 from 10.4..20.8 x 20.6..30.4. "half scale"
  // clips y 100..500 to the frame top at 480, then halves it to 50..240, a height of 190, while x
  // 100..300 becomes 50..150. "bars at the sides" maps layout -80..720 onto 800 pixels one to one,
  // so x = 0 lands at pixel 80. The "infinite box" clips to the whole frame.
  const ScissorCase cases[] = {
      {"inside", screen, 0, 0, 640, 480, Box2C({10, 20}, {110, 220}), {10, 20, 100, 200}},
      {"corners swapped", screen, 0, 0, 640, 480, Box2C({110, 220}, {10, 20}), {10, 20, 100, 200}},
      {"rounded", screen, 0, 0, 640, 480, Box2C({10.4f, 20.6f}, {20.8f, 30.4f}), {10, 21, 10, 10}},
      {"origin added", screen, 5, 7, 640, 480, Box2C({10, 20}, {110, 220}), {15, 27, 100, 200}},
      {"clipped to the frame", screen, 0, 0, 640, 480, Box2C({-50, -50}, {50, 700}), {0, 0, 50, 480}},
      {"beyond the right edge", screen, 0, 0, 640, 480, Box2C({700, 10}, {800, 20}), {640, 10, 0, 10}},
      {"below the frame", screen, 0, 0, 640, 480, Box2C({10, -90}, {20, -10}), {10, 0, 10, 0}},
      {"half scale", Box2C({0, 0}, {1280, 960}), 0, 0, 640, 480, Box2C({100, 100}, {300, 500}),
       {50, 50, 100, 190}},  // clipped at the frame top (480)
      {"bars at the sides", Box2C({-80, 0}, {720, 480}), 0, 0, 800, 480, Box2C({0, 0}, {640, 480}),
       {80, 0, 640, 480}},
      // Degenerate viewports and layouts have zero scales: an empty rectangle at the origin.
      {"viewport of one pixel", screen, 0, 0, 1, 480, Box2C({10, 20}, {110, 220}), {0, 0, 0, 0}},
      {"viewport of no pixels", screen, 3, 4, 0, 0, Box2C({10, 20}, {110, 220}), {3, 4, 0, 0}},
      {"zero-width layout", Box2C({0, 0}, {0, 480}), 0, 0, 640, 480, Box2C({10, 20}, {110, 220}),
       {0, 0, 0, 0}},
      {"zero-size box", screen, 0, 0, 640, 480, Box2C({30, 40}, {30, 40}), {30, 40, 0, 0}},
      // Broken boxes never reach glScissor as NaN or overflow.
      {"NaN box", screen, 0, 0, 640, 480, Box2C({nan, nan}, {nan, nan}), {0, 0, 0, 0}},
      {"infinite box", screen, 0, 0, 640, 480, Box2C({-inf, -inf}, {inf, inf}), {0, 0, 640, 480}},
  };
  for (const ScissorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh viewport for each case, so no state carries over from one case to the next.
    OpenGLViewportC viewport;
    viewport.set_dimension(c.x, c.y, c.width, c.height);
    viewport.set_layout(c.layout);
    viewport.set_frame(Box2C({0, 0}, {640, 480}));
    // Disabled first, so the check below shows that set_ortho_pixel itself enables scissoring.
    glDisable(GL_SCISSOR_TEST);
    viewport.set_ortho_pixel(c.box, -1.0f, 1.0f);
    int scissor[4];
    read_scissor(scissor);
    int stored[4];
    // The stored scissor must agree with the box that GL reports.
    viewport.get_scissor(stored);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(scissor[i], c.expected[i]) << i;
      EXPECT_EQ(stored[i], c.expected[i]) << i;
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    // glScissor raises GL_INVALID_VALUE for a negative width or height, so this shows no such size
    // reached it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
}

TEST_F(OpenGLViewportTest, OrthoExtendsTheBoxValuesToTheLayout) {
  OpenGLViewportC viewport;
  viewport.set_dimension(0, 0, 640, 480);
  viewport.set_layout(Box2C({0, 0}, {640, 480}));
  viewport.set_frame(Box2C({0, 0}, {640, 480}));
  // The box is the lower left quarter and spans -1..1 both ways: the layout spans -1..3.
  viewport.set_ortho(Box2C({0, 0}, {320, 240}), -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
  double stored[6];
  viewport.get_projection(stored);
  const double expected[6] = {-1, 3, -1, 3, -1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(stored[i], expected[i]) << i;
  double m[16];
  read_matrix(GL_PROJECTION_MATRIX, m);
  EXPECT_DOUBLE_EQ(m[0], 0.5);    // 2 / (right - left)
  EXPECT_DOUBLE_EQ(m[12], -0.5);  // -(right + left) / (right - left)
  EXPECT_DOUBLE_EQ(m[5], 0.5);
  EXPECT_DOUBLE_EQ(m[13], -0.5);
  // -2 / (far - near) = -2 / (1 - (-1)) = -1.
  EXPECT_DOUBLE_EQ(m[10], -1.0);
  // set_ortho must reset the modelview to identity and leave GL in modelview mode.
  expect_identity(GL_MODELVIEW_MATRIX);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(viewport.get_projection_kind(), OpenGLViewportC::PROJECTION_ORTHO);

  // A box of no width has no scale to extend by: the values stay finite as given.
  viewport.set_ortho(Box2C({100, 0}, {100, 240}), -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
  // A zero-width box gives no scale, so the values stay -1..1 as given.
  read_matrix(GL_PROJECTION_MATRIX, m);
  EXPECT_TRUE(finite(m));
  // 2 / (1 - (-1)) = 1, the given range unchanged.
  EXPECT_DOUBLE_EQ(m[0], 1.0);
}

TEST_F(OpenGLViewportTest, PerspectiveCentresTheViewOnTheBox) {
  OpenGLViewportC viewport;
  // With odd sizes, the centre pixel is exactly (320, 240), the centre of the box 0..640 x 0..480.
  viewport.set_dimension(0, 0, 641, 481);
  viewport.set_layout(Box2C({0, 0}, {641, 481}));
  viewport.set_frame(Box2C({0, 0}, {641, 481}));
  // A box centred on pixel ((W - 1) / 2, (H - 1) / 2) gives a symmetric frustum.
  const Box2C centred({0, 0}, {640, 480});
  const float fov = 60.0f;
  const float near_plane = 1.0f;
  viewport.set_perspective(centred, fov, 1.0f, near_plane, 100.0f);
  double v[6];
  viewport.get_projection(v);
  // 0.01745329252 converts degrees to radians, so m is tan(30 degrees) times the near distance:
  // the half-width at the near plane, with a box-to-layout ratio of 1.
  const double m = (640.0 / 640.0) * std::tan(fov * 0.5 * 0.01745329252) * near_plane;
  // The viewport's height-to-width ratio, which scales the vertical extent.
  const double l = 481.0 / 641.0;
  EXPECT_NEAR(v[0], -m, 1e-9);
  EXPECT_NEAR(v[1], m, 1e-9);
  EXPECT_NEAR(v[2], -l * m, 1e-9);
  EXPECT_NEAR(v[3], l * m, 1e-9);
  double matrix[16];
  read_matrix(GL_PROJECTION_MATRIX, matrix);
  // GL keeps its matrices in single precision.
  EXPECT_NEAR(matrix[0], near_plane / m, 1e-6);  // 2n / (right - left)
  // A zero entry here means the frustum is symmetric left to right.
  EXPECT_NEAR(matrix[8], 0.0, 1e-6);             // (right + left) / (right - left)
  EXPECT_NEAR(matrix[9], 0.0, 1e-6);
  // The perspective-divide term of a frustum matrix is exactly -1.
  EXPECT_NEAR(matrix[11], -1.0, 1e-12);
  expect_identity(GL_MODELVIEW_MATRIX);
  EXPECT_EQ(viewport.get_projection_kind(), OpenGLViewportC::PROJECTION_PERSPECTIVE);

  // The layout itself has its centre at (W / 2, H / 2): less than a pixel off centre.
  viewport.set_perspective(Box2C({0, 0}, {641, 481}), fov, 1.0f, near_plane, 100.0f);
  // The layout as box is centred at (320.5, 240.5), half a pixel off the centre pixel.
  viewport.get_projection(v);
  // Now the box is 641 wide, so the ratio of 640 to the box width shrinks the half-width.
  const double m2 = (640.0 / 641.0) * std::tan(fov * 0.5 * 0.01745329252) * near_plane;
  EXPECT_NEAR((v[0] + v[1]) / 2.0, -m2 / 640.0, 1e-9);

  // Pixel aspect and aspect scale the height.
  viewport.set_pixel_aspect(2.0f);
  // Pixel aspect 2 times aspect 1.5 gives 3, which multiplies the top value.
  viewport.set_perspective(centred, fov, 1.5f, near_plane, 100.0f);
  viewport.get_projection(v);
  EXPECT_NEAR(v[3], 3.0 * l * m, 1e-9);
}

TEST_F(OpenGLViewportTest, DegeneratePerspectivesStayFinite) {
  struct Case {
    const char* name;
    int width, height;
    Box2C layout, box;
  };
  const Case cases[] = {
      {"zero-width box", 640, 480, Box2C({0, 0}, {640, 480}), Box2C({100, 0}, {100, 480})},
      {"viewport of one pixel", 1, 1, Box2C({0, 0}, {640, 480}), Box2C({0, 0}, {640, 480})},
      {"viewport of no pixels", 0, 0, Box2C({0, 0}, {640, 480}), Box2C({0, 0}, {640, 480})},
      {"zero layout", 640, 480, Box2C({0, 0}, {0, 0}), Box2C({0, 0}, {640, 480})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenGLViewportC viewport;
    viewport.set_dimension(0, 0, c.width, c.height);
    viewport.set_layout(c.layout);
    // The frame equals the layout, so each box is clipped only by the layout.
    viewport.set_frame(c.layout);
    viewport.set_perspective(c.box, 45.0f, 1.0f, 1.0f, 10.0f);
    double v[6];
    viewport.get_projection(v);
    // Every stored value, including the extents of a zero-size box or viewport, must stay finite.
    for (double value : v) EXPECT_TRUE(std::isfinite(value));
    double m[16];
    read_matrix(GL_PROJECTION_MATRIX, m);
    EXPECT_TRUE(finite(m));
    int scissor[4];
    read_scissor(scissor);
    EXPECT_EQ(scissor[2] * scissor[3], 0);  // the box covers no pixels
  }
  // Non-finite arguments leave no NaN in the matrix either.
  OpenGLViewportC viewport;
  // A NaN field of view must not reach the GL matrix.
  viewport.set_dimension(0, 0, 640, 480);
  viewport.set_layout(Box2C({0, 0}, {640, 480}));
  viewport.set_perspective(Box2C({0, 0}, {640, 480}), std::numeric_limits<float>::quiet_NaN(), 1.0f,
                           1.0f, 10.0f);
  double m[16];
  read_matrix(GL_PROJECTION_MATRIX, m);
  EXPECT_TRUE(finite(m));
}

TEST_F(OpenGLViewportTest, OrthoPixelAndActivateRestoreTheLastProjection) {
  OpenGLViewportC viewport;
  viewport.set_dimension(0, 0, 200, 100);
  viewport.set_layout(Box2C({0, 0}, {200, 100}));
  viewport.set_frame(Box2C({0, 0}, {200, 100}));
  // Near -2 and far 2 give m[10] = -2 / (2 - (-2)) = -0.5, and the 200 x 100 pixels give m[0] = 2
  // / 200 and m[5] = 2 / 100.
  viewport.set_ortho_pixel(Box2C({10, 10}, {50, 50}), -2.0f, 2.0f);
  double pixel[16];
  read_matrix(GL_PROJECTION_MATRIX, pixel);
  EXPECT_FLOAT_EQ(static_cast<float>(pixel[0]), 2.0f / 200.0f);
  EXPECT_FLOAT_EQ(static_cast<float>(pixel[5]), 2.0f / 100.0f);
  EXPECT_DOUBLE_EQ(pixel[10], -0.5);
  EXPECT_EQ(viewport.get_projection_kind(), OpenGLViewportC::PROJECTION_ORTHO_PIXEL);

  // Each step is one of the three setters, so activate is checked after each kind of projection.
  const struct {
    const char* name;
    void (*set)(OpenGLViewportC&);
  } steps[] = {
      {"pixel", [](OpenGLViewportC& v) { v.set_ortho_pixel(Box2C({10, 10}, {50, 50}), -2.0f, 2.0f); }},
      {"ortho", [](OpenGLViewportC& v) { v.set_ortho(Box2C({0, 0}, {100, 100}), 0, 1, 1, 0, -1, 1); }},
      {"perspective",
       [](OpenGLViewportC& v) { v.set_perspective(Box2C({20, 20}, {120, 80}), 50.0f, 1.0f, 0.5f, 9.0f); }},
  };
  // Each step records GL's projection and scissor, overwrites both and moves the modelview, then
  // expects activate to restore them all.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.set(viewport);
    double wanted[16];
    read_matrix(GL_PROJECTION_MATRIX, wanted);
    GLint wanted_scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, wanted_scissor);
    // Something else is loaded meanwhile (another device or buffer drew).
    glMatrixMode(GL_PROJECTION);
    // Identity projection and a 1 x 1 scissor differ from every step's values, so the comparisons
    // show a real restore.
    glLoadIdentity();
    glScissor(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    // activate reports success as 1.
    EXPECT_EQ(viewport.activate(), 1);
    double restored[16];
    read_matrix(GL_PROJECTION_MATRIX, restored);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(restored[i], wanted[i]) << i;
    GLint scissor[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scissor[i], wanted_scissor[i]);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    expect_identity(GL_MODELVIEW_MATRIX);
  }
}

}  // namespace
