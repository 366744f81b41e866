/*
 * Tests the OpenGL GUI draw interface by drawing into a real 128 x 128 X11 device window and
 * reading the back buffer's red channel back. Before each test, SetUp makes the device, sets its
 * layout and frame equal to the window, clears it to black, fetches the GUI draw interface and
 * calls begin_draw. The helpers count pixels whose red is above 127 inside a rectangle, or find
 * the leftmost such column. The tests cover text before and after a font is in use, grids, layout
 * fills, box and selection outlines, circles, and the GL state that begin_draw leaves. One last
 * test checks that an interface with no device draws nothing and needs no context.
 */
#include "runtime/opengl_gui_draw_interface.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_font.h"
#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/opengl_device.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"

namespace {

// Both the window size and the layout extent, so that one layout unit is one pixel and the helpers
// can index red[y * kSize + x].
constexpr int kSize = 128;

// A 128 x 128 device window whose layout maps one to one onto its pixels.
class OpenGLGUIDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips before any device is made, because without an X server there is no context to test
    // against.
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    m_device = std::make_unique<OpenGLDeviceC>();
    // Layout and frame both span 0..128, matching the window, so drawing coordinates land on the
    // pixels of the same number.
    auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
    viewport->set_layout(Box2C({0, 0}, {kSize, kSize}));
    viewport->set_frame(Box2C({0, 0}, {kSize, kSize}));
    // ASSERT ends SetUp at once if no window could be made, so no test runs without a context.
    ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 123, 2, kSize, kSize, 0, nullptr));
    m_device->activate();
    // Clears to opaque black, so any red value above 127 read later is ink drawn by the test.
    m_device->clear(15, ColorC(0, 0, 0, 1), 1.0f, 0);
    m_gui = static_cast<GUIDrawInterfaceC*>(m_device->query_interface(SUPERCLASS_GUI_DRAW_INTERFACE));
    ASSERT_NE(m_gui, nullptr);
    // Called once here, so every test starts in the state that BeginDrawSetsUpLayoutCoordinates
    // checks.
    m_gui->begin_draw();
  }

  // The back buffer's red channel, row by row from the bottom.
  static std::vector<unsigned char> red_channel() {
    // Three bytes per pixel, as GL_RGB with GL_UNSIGNED_BYTE returns them.
    std::vector<unsigned char> rgb(kSize * kSize * 3);
    // Waits for every queued draw to finish, so the read sees the complete picture.
    glFinish();
    glReadBuffer(GL_BACK);
    // Rows are read with no padding, so the buffer size kSize * kSize * 3 matches what
    // glReadPixels writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<unsigned char> red(kSize * kSize);
    // Keeps every third byte, the red of each pixel, in the same bottom-up row order.
    for (int i = 0; i < kSize * kSize; ++i) red[i] = rgb[i * 3];
    return red;
  }

  // Counts pixels with red above 127 in the half-open rectangle [x0, x1) x [y0, y1); rows count
  // from the bottom, and the defaults cover the whole window.
  static int lit(const std::vector<unsigned char>& red, int x0 = 0, int y0 = 0, int x1 = kSize,
                 int y1 = kSize) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) count += red[y * kSize + x] > 127 ? 1 : 0;
    }
    return count;
  }

  // Leftmost column with ink, -1 when there is none.
  static int first_inked_column(const std::vector<unsigned char>& red) {
    // Scans column by column, so the first hit found is the smallest x that has ink.
    for (int x = 0; x < kSize; ++x) {
      for (int y = 0; y < kSize; ++y) {
        if (red[y * kSize + x] > 127) return x;
      }
    }
    return -1;
  }

  std::unique_ptr<OpenGLDeviceC> m_device;
  GUIDrawInterfaceC* m_gui = nullptr;
};

TEST_F(OpenGLGUIDrawTest, TextDrawsOnlyOnceTheFontIsInUse) {
  m_gui->set_color(ColorC(1, 1, 1, 1));
  m_gui->draw_text(Vector2C(10, 60), "XX");
  EXPECT_EQ(lit(red_channel()), 0);  // no glyph lists yet

  // Loads the X11 core font "fixed"; the test stops if it is not available.
  std::unique_ptr<platform::X11Font> font(platform::X11Font::load("fixed"));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(m_gui->use_font(font.get()), font.get());
  // Downcast to the OpenGL class, because get_font_list_base exists only there.
  auto* gui = static_cast<OpenGLGUIDrawInterfaceC*>(m_gui);
  const unsigned base = gui->get_font_list_base();
  ASSERT_NE(base, 0u);
  m_gui->use_font(font.get());
  EXPECT_EQ(gui->get_font_list_base(), base);  // the same lists again

  m_gui->draw_text(Vector2C(10, 60), "XX");
  const std::vector<unsigned char> red = red_channel();
  // Ink right of the raster position and around its baseline, nowhere else.
  EXPECT_GT(lit(red, 10, 50, 10 + 2 * font->advance('X') + 1, 75), 10);
  // Nothing may appear left of x = 10 or from row 80 upward.
  EXPECT_EQ(lit(red, 0, 0, 10, kSize), 0);
  EXPECT_EQ(lit(red, 0, 80, kSize, kSize), 0);
  // first_inked_column returns -1 for an empty window, so this also fails when nothing was drawn.
  EXPECT_EQ(first_inked_column(red) >= 10, true);
}

TEST_F(OpenGLGUIDrawTest, BlankGlyphsAdvanceTheText) {
  std::unique_ptr<platform::X11Font> font(platform::X11Font::load("fixed"));
  ASSERT_NE(font, nullptr);
  m_gui->use_font(font.get());
  m_gui->set_color(ColorC(1, 1, 1, 1));
  m_gui->draw_text(Vector2C(10, 60), "   X");
  const std::vector<unsigned char> red = red_channel();
  // The three spaces draw nothing but move the X three advances to the right.
  EXPECT_GE(first_inked_column(red), 10 + 3 * font->advance(' '));
  // Confirms that the X itself was drawn and not only skipped.
  EXPECT_GT(lit(red), 0);
  // A byte of 255 calls an empty list of the block, nothing foreign.
  m_gui->draw_text(Vector2C(10, 20), "\xff");
  // Any GL error raised since the last glGetError call, including one from drawing the 255 byte,
  // would show here.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With a 100 x 100 area and a step of 25, points are expected at 25, 50 and 75 on each axis, which
// makes nine in all.
TEST_F(OpenGLGUIDrawTest, GridDrawsNinePointsForAQuarterSpacing) {
  m_gui->set_color(ColorC(1, 1, 1, 1));
  m_gui->draw_grid(100, 100, 25);
  const std::vector<unsigned char> red = red_channel();
  // Exactly nine lit pixels in the whole window, one for each grid point.
  EXPECT_EQ(lit(red), 9);
  for (int gx : {25, 50, 75}) {
    for (int gy : {25, 50, 75}) {
      // Each 3 x 3 window around a grid point must hold exactly one lit pixel.
      EXPECT_EQ(lit(red, gx - 1, gy - 1, gx + 2, gy + 2), 1) << gx << "," << gy;
    }
  }
  // The grid must leave blending disabled.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(OpenGLGUIDrawTest, GridsWithoutRoomOrStepDrawNothing) {
  m_gui->set_color(ColorC(1, 1, 1, 1));
  // Together the three calls must leave the window completely dark.
  m_gui->draw_grid(100, 40, 25);   // one row
  m_gui->draw_grid(100, 100, 0);   // no step
  m_gui->draw_grid(100, 100, -5);  // negative step
  EXPECT_EQ(lit(red_channel()), 0);
}

TEST_F(OpenGLGUIDrawTest, LayoutFillsTheFrameAndBoxesOutlineIt) {
  auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
  // A 64 x 64 frame in the middle of the 128 x 128 layout.
  viewport->set_frame(Box2C({32, 32}, {96, 96}));
  m_gui->draw_layout(ColorC(1, 0, 0, 1));
  std::vector<unsigned char> red = red_channel();
  // The red fill must cover all 4096 frame pixels; the next line shows that none lie outside the
  // frame.
  EXPECT_EQ(lit(red, 32, 32, 96, 96), 64 * 64);
  EXPECT_EQ(lit(red), 64 * 64);
  GLboolean depth_mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
  // draw_layout must leave depth writes enabled afterwards.
  EXPECT_EQ(depth_mask, GL_TRUE);

  m_device->clear(1, ColorC(0, 0, 0, 1), 1.0f, 0);
  m_gui->set_color(ColorC(1, 1, 1, 1));
  // Half-pixel coordinates put each edge through pixel centres, so the outline is 40 x 20 pixels
  // with its corners at (10, 10) and (50, 30).
  m_gui->draw_box(Vector2C(10.5f, 10.5f), Vector2C(50.5f, 30.5f));
  red = red_channel();
  EXPECT_GT(lit(red, 9, 9, 52, 12), 30);  // the bottom edge
  EXPECT_EQ(lit(red, 15, 15, 45, 25), 0);  // hollow inside
}

TEST_F(OpenGLGUIDrawTest, SelectionBoxInvertsADashedOutline) {
  // The background is white, so every inverted pixel shows as dark.
  m_device->clear(1, ColorC(1, 1, 1, 1), 1.0f, 0);
  m_gui->draw_selection_box(Vector2C(10.5f, 10.5f), Vector2C(110.5f, 60.5f));
  const std::vector<unsigned char> red = red_channel();
  // Along the bottom edge every other pixel is inverted to black.
  int dark = 0;
  // Row 10 from x = 12 to x = 107 is 96 pixels; an alternating dash darkens half of them, about
  // 48.
  for (int x = 12; x < 108; ++x) dark += red[10 * kSize + x] < 128 ? 1 : 0;
  EXPECT_NEAR(dark, 48, 2);
  // Pixel (50, 30) lies inside the box and must stay white.
  EXPECT_EQ(red[30 * kSize + 50], 255);  // inside untouched
  EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(OpenGLGUIDrawTest, CircleAndItsCross) {
  m_gui->set_color(ColorC(1, 1, 1, 1));
  // With its centre at 64.5 and a radius of 40, the top of the circle falls near row 104, inside
  // the band of rows 100..109 tested below.
  m_gui->draw_circle(Vector2C(64.5f, 64.5f), 40.0f);
  std::vector<unsigned char> red = red_channel();
  EXPECT_GT(lit(red, 60, 60, 69, 69), 0);  // the cross passes through the centre
  EXPECT_GT(lit(red, 60, 100, 69, 110), 0);  // the top of the circle (k = 0)
  // The bottom-left corner lies outside the circle and must stay dark.
  EXPECT_EQ(lit(red, 0, 0, 20, 20), 0);
  m_device->clear(1, ColorC(0, 0, 0, 1), 1.0f, 0);
  // A zero radius must still draw no more than a few pixels and raise no GL error.
  m_gui->draw_circle(Vector2C(64.5f, 64.5f), 0.0f);  // every segment at the centre
  red = red_channel();
  EXPECT_LE(lit(red), 4);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLGUIDrawTest, BeginDrawSetsUpLayoutCoordinates) {
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  double m[16];
  // An orthographic projection over 0..128 gives m[0] = 2 / 128 and m[12] = -(128 + 0) / 128 = -1.
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_FLOAT_EQ(static_cast<float>(m[0]), 2.0f / kSize);
  EXPECT_FLOAT_EQ(static_cast<float>(m[12]), -1.0f);
  m_gui->set_point_size(3.0f);
  GLfloat size = 0;
  glGetFloatv(GL_POINT_SIZE, &size);
  EXPECT_EQ(size, 3.0f);
  // A point of size 3 at (20.5, 20.5) covers the 3 x 3 pixels from 19 to 21, which is nine pixels
  // inside the window 17..23.
  m_gui->draw_point(Vector2C(20.5f, 20.5f));
  // A horizontal line across the whole width at row 100; more than 120 of its 128 pixels must be
  // lit.
  m_gui->draw_line(Vector2C(0.5f, 100.5f), Vector2C(127.5f, 100.5f));
  const std::vector<unsigned char> red = red_channel();
  EXPECT_EQ(lit(red, 17, 17, 24, 24), 9);
  EXPECT_GT(lit(red, 0, 99, kSize, 102), 120);
}

TEST(OpenGLGUIDrawWithoutDevice, DrawsNothingAndNeedsNoContext) {
  // Made directly, with no device, so none of these calls may touch GL.
  OpenGLGUIDrawInterfaceC gui;
  gui.begin_draw();
  gui.draw_layout(ColorC(1, 1, 1, 1));
  gui.draw_text(Vector2C(0, 0), "text");
  // use_font passes a null font back as null, and no glyph lists exist, so the list base stays 0.
  EXPECT_EQ(gui.use_font(nullptr), nullptr);
  EXPECT_EQ(gui.get_font_list_base(), 0u);
}

}  // namespace
