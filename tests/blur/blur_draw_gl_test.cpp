#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "blur_module.h"
#include "platform/x11/x11_display.h"
#include "runtime/box2.h"
#include "runtime/device_context.h"
#include "runtime/effect.h"
#include "runtime/frame_budget.h"
#include "runtime/int_param.h"
#include "runtime/matrix2x3.h"
#include "runtime/opengl_device.h"
#include "runtime/time_context.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"
#include "tests/platform/frame_with_left.h"
#include "tests/platform/pixel_projection.h"

using namespace blur_test;

namespace {

constexpr int TRANSFORM = 0;
constexpr int ATTRIBUTES = 1;
constexpr int HORIZONTAL = 0;
constexpr int VERTICAL = 1;
constexpr int BOTH = 2;

// The window's pixels, and the picture every test starts from: black, with the upper right
// quadrant white, so there is a vertical edge (x = 128) and a horizontal one (y = 128).
constexpr int SIZE = 256;
constexpr int EDGE = 128;

class Picture {
 public:
  static Picture read() {
    Picture p;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, SIZE, SIZE, GL_RGB, GL_UNSIGNED_BYTE, p.m_pixels.data());
    return p;
  }
  // The red channel; the picture is grey, so it stands for all three.
  int at(int x, int y) const { return m_pixels[(static_cast<size_t>(y) * SIZE + x) * 3]; }
  bool grey_at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * SIZE + x) * 3;
    return m_pixels[i] == m_pixels[i + 1] && m_pixels[i] == m_pixels[i + 2];
  }
  bool same_at(const Picture& other, int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * SIZE + x) * 3;
    return m_pixels[i] == other.m_pixels[i] && m_pixels[i + 1] == other.m_pixels[i + 1] &&
           m_pixels[i + 2] == other.m_pixels[i + 2];
  }

 private:
  Picture() : m_pixels(static_cast<size_t>(SIZE) * SIZE * 3) {}
  std::vector<unsigned char> m_pixels;
};

class BlurDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    auto device = std::make_unique<OpenGLDeviceC>();
    m_viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
    ASSERT_NE(m_viewport, nullptr);
    ASSERT_TRUE(device->create_window(nullptr, nullptr, 0, 2, SIZE, SIZE, 0, nullptr));
    m_device = device.get();
    m_context.add_device(device.release());
    set_frame(SIZE);
    m_effect = create_effect();
    ASSERT_NE(m_effect, nullptr);
  }
  void TearDown() override { release_object(m_effect); }

  // The composition's frame and layout: a square of side layout units shown over the
  // whole window.
  void set_frame(float side) {
    const Box2C frame(Vector2C(0, 0), Vector2C(side, side));
    m_viewport->set_frame(frame);
    m_viewport->set_layout(frame);
    m_device->resize(0, 0, SIZE, SIZE);
    m_device->activate();
  }

  static void draw_picture() {
    glDisable(GL_SCISSOR_TEST);
    gl_test::project_pixels(SIZE, SIZE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
    glRecti(EDGE, EDGE, SIZE, SIZE);
    glFinish();
  }

  void set_blur(int size, int direction) {
    int_param(m_effect, ATTRIBUTES, 0)->set_val(0, size);
    int_param(m_effect, ATTRIBUTES, 1)->set_val(0, direction);
  }
  void set_transform(Vector2C position, Vector2C pivot, Vector2C scale) {
    vector2_param(m_effect, TRANSFORM, 0)->set_val(0, position);
    vector2_param(m_effect, TRANSFORM, 1)->set_val(0, pivot);
    vector2_param(m_effect, TRANSFORM, 2)->set_val(0, scale);
  }

  // Draws the picture, lets the effect blur it and answers the pictures before and after.
  std::pair<Picture, Picture> blur() {
    draw_picture();
    Picture before = Picture::read();
    m_effect->do_frame(0, &m_context, &m_time);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return {before, Picture::read()};
  }

  DeviceContextC m_context;
  OpenGLDeviceC* m_device = nullptr;
  ViewportC* m_viewport = nullptr;
  TimeContextC m_time{120, 4, 0};
  EffectC* m_effect = nullptr;
};

// Pixels of a line across an edge, from far on the black side to far on the white side:
// a sharp edge when the values jump from black to white in one step, a gradient when they
// climb through several values in between.
struct Profile {
  std::vector<int> values;
  int intermediate() const {
    int count = 0;
    for (int v : values) count += v > 8 && v < 247 ? 1 : 0;
    return count;
  }
  bool rising() const {
    for (size_t i = 1; i < values.size(); ++i) {
      if (values[i] < values[i - 1]) return false;
    }
    return true;
  }
};

Profile row_across(const Picture& p, int y, int from, int to) {
  Profile profile;
  for (int x = from; x <= to; ++x) profile.values.push_back(p.at(x, y));
  return profile;
}

Profile column_across(const Picture& p, int x, int from, int to) {
  Profile profile;
  for (int y = from; y <= to; ++y) profile.values.push_back(p.at(x, y));
  return profile;
}

void expect_sharp(const Profile& profile) {
  EXPECT_EQ(profile.intermediate(), 0);
  EXPECT_LE(profile.values.front(), 2);
  EXPECT_GE(profile.values.back(), 253);
}

void expect_gradient(const Profile& profile, int at_least) {
  EXPECT_GE(profile.intermediate(), at_least);
  EXPECT_TRUE(profile.rising());
  // Far from the edge the colours stay what they were.
  EXPECT_LE(profile.values.front(), 2);
  EXPECT_GE(profile.values.back(), 253);
}

struct DirectionCase {
  const char* name;
  float frame_side;  // layout units over the 256 pixels
  int direction;
  bool horizontal_gradient;
  bool vertical_gradient;
};

TEST_F(BlurDrawTest, BlursTheEdgesUnderItsRectangleAlongItsDirectionOnly) {
  const DirectionCase cases[] = {
      {"horizontal", 256, HORIZONTAL, true, false},
      {"vertical", 256, VERTICAL, false, true},
      {"both", 256, BOTH, true, true},
      // Layout units twice the pixels: the rectangle is mapped through the viewport.
      {"both, layout at half scale", 512, BOTH, true, true},
  };
  for (const DirectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_frame(c.frame_side);
    // Half the frame, centred: pixels 64 to 191 both ways.
    set_transform(Vector2C(0, 0), Vector2C(0, 0), Vector2C(0.5f, 0.5f));
    set_blur(8, c.direction);
    const auto [before, after] = blur();
    const Box2C box = m_effect->get_bbox();
    EXPECT_FLOAT_EQ(box.min.x, c.frame_side / 4);
    EXPECT_FLOAT_EQ(box.max.y, c.frame_side * 3 / 4);

    // Across the vertical edge (row 160, away from the horizontal edge) and across the
    // horizontal edge (column 160).
    const Profile across_vertical_edge = row_across(after, 160, EDGE - 12, EDGE + 11);
    const Profile across_horizontal_edge = column_across(after, 160, EDGE - 12, EDGE + 11);
    if (c.horizontal_gradient) {
      expect_gradient(across_vertical_edge, 10);
    } else {
      expect_sharp(across_vertical_edge);
    }
    if (c.vertical_gradient) {
      expect_gradient(across_horizontal_edge, 10);
    } else {
      expect_sharp(across_horizontal_edge);
    }

    int changed_outside = 0;
    int coloured = 0;
    for (int y = 0; y < SIZE; ++y) {
      for (int x = 0; x < SIZE; ++x) {
        const bool inside = x >= 64 && x < 192 && y >= 64 && y < 192;
        if (!inside && !after.same_at(before, x, y)) ++changed_outside;
        if (!after.grey_at(x, y)) ++coloured;
      }
    }
    EXPECT_EQ(changed_outside, 0);
    EXPECT_EQ(coloured, 0);
    // Well inside the black and the white areas nothing moves.
    EXPECT_LE(after.at(80, 80), 2);
    EXPECT_GE(after.at(170, 170), 253);
  }
}

TEST_F(BlurDrawTest, SizeOneAveragesEachPixelWithItsTwoNeighbours) {
  // Over the whole frame, one pixel each way: the black pixel left of the edge takes a third
  // of white, the white one right of it two thirds (85 and 171 of 256 parts of 255), each in
  // its own place; black and white further off stay as they are.
  set_blur(1, HORIZONTAL);
  const auto [before, after] = blur();
  for (int y : {EDGE, 160, SIZE - 1}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(row_across(after, y, EDGE - 3, EDGE + 2).values,
              (std::vector<int>{0, 0, 85, 170, 255, 255}));
  }
  // Rows below the white quadrant are black throughout.
  EXPECT_EQ(row_across(after, EDGE - 1, EDGE - 3, EDGE + 2).values, std::vector<int>(6, 0));
}

TEST_F(BlurDrawTest, SizeZeroLeavesThePictureUnchanged) {
  set_blur(0, BOTH);
  const auto [before, after] = blur();
  int changed = 0;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) changed += after.same_at(before, x, y) ? 0 : 1;
  }
  EXPECT_EQ(changed, 0);
}

TEST_F(BlurDrawTest, ABlurWeighsItsPassesFromThePlayersFrame) {
  // The module's own runtime copy counts no frames: the blur takes from this program's frame
  // through its device. The whole 256 x 256 window is read, blurred along each axis asked for
  // and written back, each pass weighed as 65,536 pixels of fill (512).
  struct Case {
    int direction;
    int64_t weight;
  };
  for (const Case& c : {Case{BOTH, 4 * 512}, Case{HORIZONTAL, 3 * 512}}) {
    SCOPED_TRACE(c.direction);
    set_blur(4, c.direction);
    for (const int64_t left : {c.weight, c.weight - 1}) {
      SCOPED_TRACE(left);
      const gl_test::FrameWithLeft frame(left);
      const auto [before, after] = blur();
      const bool drawn = left == c.weight;
      EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), drawn ? 0 : left);
      EXPECT_EQ(after.same_at(before, EDGE, EDGE + 10), !drawn);
    }
  }
}

TEST_F(BlurDrawTest, DefaultRectangleIsTheWholeFrame) {
  set_blur(4, HORIZONTAL);
  const auto [before, after] = blur();
  const Box2C box = m_effect->get_bbox();
  EXPECT_FLOAT_EQ(box.min.x, 0);
  EXPECT_FLOAT_EQ(box.min.y, 0);
  EXPECT_FLOAT_EQ(box.max.x, SIZE);
  EXPECT_FLOAT_EQ(box.max.y, SIZE);
  expect_gradient(row_across(after, 200, EDGE - 8, EDGE + 7), 5);
  // At the window's border the picture continues as it is: no dark or light fringe.
  EXPECT_GE(after.at(SIZE - 1, 200), 253);
  EXPECT_LE(after.at(0, 200), 2);
}

TEST_F(BlurDrawTest, PositionPivotAndScalePlaceTheRectangle) {
  // Corners about the frame's centre (128, 128): shifted by the pivot, scaled, then put at
  // the centre plus the position.
  set_transform(Vector2C(10, -20), Vector2C(8, 4), Vector2C(0.25f, 0.5f));
  set_blur(6, HORIZONTAL);
  const auto [before, after] = blur();
  const Box2C box = m_effect->get_bbox();
  EXPECT_FLOAT_EQ(box.min.x, 108);
  EXPECT_FLOAT_EQ(box.max.x, 172);
  EXPECT_FLOAT_EQ(box.min.y, 46);
  EXPECT_FLOAT_EQ(box.max.y, 174);
  EXPECT_TRUE(m_effect->hit_test(Vector2C(120, 100)));
  EXPECT_FALSE(m_effect->hit_test(Vector2C(100, 100)));
  EXPECT_FALSE(m_effect->hit_test(Vector2C(120, 180)));
  const Vector2C mapped = Matrix2x3C::transform(*m_effect->get_transform_matrix(), Vector2C(0, 0));
  EXPECT_FLOAT_EQ(mapped.x, 128 + 10 + 8 * 0.25f);
  EXPECT_FLOAT_EQ(mapped.y, 128 - 20 + 4 * 0.5f);

  expect_gradient(row_across(after, 160, EDGE - 10, EDGE + 9), 6);
  int changed_outside = 0;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      const bool inside = x >= 108 && x < 172 && y >= 46 && y < 174;
      if (!inside && !after.same_at(before, x, y)) ++changed_outside;
    }
  }
  EXPECT_EQ(changed_outside, 0);
}

TEST_F(BlurDrawTest, LeavesTheOpenGLStateAsItFoundIt) {
  set_transform(Vector2C(0, 0), Vector2C(0, 0), Vector2C(0.5f, 0.5f));
  set_blur(8, BOTH);
  draw_picture();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(3, 4, 0);

  m_effect->do_frame(0, &m_context, &m_time);

  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), texture);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint src = 0;
  GLint dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.25f);
  EXPECT_FLOAT_EQ(colour[2], 0.75f);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_DOUBLE_EQ(m[12], 3.0);
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_DOUBLE_EQ(m[0], 0.5);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteTextures(1, &texture);
}

TEST_F(BlurDrawTest, DrawsNothingWithoutTheOpenGLDevice) {
  set_blur(8, BOTH);
  draw_picture();
  const Picture before = Picture::read();
  DeviceContextC empty;
  m_effect->do_frame(0, &empty, &m_time);
  m_effect->do_frame(0, nullptr, &m_time);
  glFinish();
  const Picture after = Picture::read();
  int changed = 0;
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) changed += after.same_at(before, x, y) ? 0 : 1;
  }
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(m_effect->initialize(1, &m_context, &m_time), 0);
}

}  // namespace
