// The grid stretch's glow is a picture baked from a trail of copies: drawn once as an
// Extended Image layer, additively, it must show what the Extended Image effect's blur group
// draws copy by copy. Both are drawn here through the image plug-in, in one window, and
// compared pixel by pixel.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11_display.h"
#include "plugins/image/extended_image_effect.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "player_fixture.h"
#include "runtime/color_param.h"
#include "runtime/device_context.h"
#include "runtime/file_list.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/opengl_device.h"
#include "runtime/param_group.h"
#include "runtime/time_context.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"
#include "tools/show_builder/picture_writer.h"
#include "tools/show_builder/trail_picture.h"

namespace {

constexpr int SIZE = 400;
constexpr int TRANSFORM = ExtendedImageEffect::GROUP_TRANSFORM;
constexpr int ATTRIBUTES = ExtendedImageEffect::GROUP_ATTRIBUTES;
constexpr int RENDER = ExtendedImageEffect::GROUP_RENDER;
constexpr int BLUR = ExtendedImageEffect::GROUP_BLUR;

ParamC* named(ParamGroupC* group, const char* name) {
  for (int i = 0; i < group->get_parameter_count(); ++i) {
    if (std::string(group->get_parameter(i)->get_name()) == name) return group->get_parameter(i);
  }
  ADD_FAILURE() << "no parameter " << name;
  return nullptr;
}
void set_int(ParamC* param, int value) {
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->get_type(), PARAM_TYPE_INT);
  static_cast<IntParamC*>(param)->set_val(0, value);
}
void set_float(ParamC* param, float value) {
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->get_type(), PARAM_TYPE_FLOAT);
  static_cast<FloatParamC*>(param)->set_val(0, value);
}
void set_vector(ParamC* param, float x, float y) {
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->get_type(), PARAM_TYPE_VECTOR2);
  static_cast<Vector2ParamC*>(param)->set_val(0, Vector2C(x, y));
}
void set_colour(ParamC* param, float r, float g, float b) {
  ASSERT_NE(param, nullptr);
  ASSERT_EQ(param->get_type(), PARAM_TYPE_COLOR);
  static_cast<ColorParamC*>(param)->set_val(0, ColorC(r, g, b, 1.0f));
}

// A picture that differs along both axes and in every channel, so a copy turned, flipped or
// misplaced shows: red grows to the right, green upwards, blue in a checker.
show_pictures::Picture source_picture() {
  show_pictures::Picture p;
  p.width = 8;
  p.height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      p.rgb.push_back(static_cast<uint8_t>(30 + 28 * x));
      p.rgb.push_back(static_cast<uint8_t>(230 - 28 * y));  // rows are stored top first
      p.rgb.push_back(static_cast<uint8_t>(((x / 2 + y / 2) % 2) * 150 + 40));
    }
  }
  return p;
}

class GlowTrailGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    auto* device = new OpenGLDeviceC();
    m_context.add_device(device);
    ASSERT_TRUE(device->create_window(nullptr, nullptr, 0, 2, SIZE, SIZE, 0, nullptr));
    device->activate();
    auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
    ASSERT_NE(viewport, nullptr);
    const Box2C screen(Vector2C(0, 0), Vector2C(SIZE, SIZE));
    viewport->set_dimension(0, 0, SIZE, SIZE);
    viewport->set_layout(screen);
    viewport->set_frame(screen);
    glViewport(0, 0, SIZE, SIZE);
  }

  FileHandleC* add_picture(const show_pictures::Picture& picture) {
    const show_pictures::Bytes png = show_pictures::encode_png(picture);
    player_test::TempDir folder;
    const std::string path = folder / "picture.png";
    EXPECT_TRUE(player_test::write_file(path, png));
    auto* importer = new PngImageImporter();
    EXPECT_TRUE(importer->load_file(path.c_str(), nullptr));
    importer->initialize(1, &m_context, &m_time);
    return m_files.add_file(importer, 0);
  }

  // The effect drawn alone over black, turned and scaled as the glow is, added on.
  std::vector<uint8_t> draw(ExtendedImageEffect& effect, float scale) {
    set_vector(effect.get_param_group(TRANSFORM)->get_parameter(0), SIZE / 2.0f, SIZE / 2.0f);
    set_float(effect.get_param_group(TRANSFORM)->get_parameter(2), 30.0f);
    set_vector(effect.get_param_group(TRANSFORM)->get_parameter(3), scale, scale);
    ParamGroupC* render = effect.get_param_group(RENDER);
    set_int(named(render, "Blending"), 1);
    set_int(named(render, "Src Blend Factor"), 5);
    set_int(named(render, "Dst Blend Factor"), 1);
    // This window's layout runs upwards, the show's downwards: no culling, either way round.
    set_int(render->get_parameter(RenderParamGroup::CULL_FACE), 0);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    effect.do_frame(0, &m_context, &m_time);
    glFinish();
    std::vector<uint8_t> pixels(static_cast<size_t>(SIZE) * SIZE * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, SIZE, SIZE, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopAttrib();
    return pixels;
  }

  DeviceContextC m_context;
  TimeContextC m_time{120, 4, 0};
  FileListC m_files;
};

// One of the blur group's sub-groups, from its toggle's id on: toggle, frames, start, end,
// step type, alpha step (0: every copy fully opaque).
void set_sub_group(ParamGroupC* blur, int toggle, const trail_picture::Axis& axis) {
  set_int(blur->get_parameter(toggle), 1);
  set_int(blur->get_parameter(toggle + 1), axis.frames);
  set_float(blur->get_parameter(toggle + 2), axis.start);
  set_float(blur->get_parameter(toggle + 3), axis.end);
  set_int(blur->get_parameter(toggle + 4), axis.step_type);
  set_float(blur->get_parameter(toggle + 5), 0.0f);
}

TEST_F(GlowTrailGlTest, TheBakedPictureDrawsWhatTheTrailsCopiesDraw) {
  trail_picture::Trail trail;
  trail.move_x = {3, -10.0f, 10.0f, 1};
  trail.move_y = {2, -8.0f, 8.0f, 2};
  trail.scale_x = {2, 1.0f, 1.5f, 3};
  trail.scale_y = {3, 1.0f, 1.4f, 4};
  trail.fill[0] = 0.6f;
  trail.fill[1] = 0.45f;
  trail.fill[2] = 0.3f;
  const show_pictures::Picture source = source_picture();

  // The trail, copy by copy: 3 x 2 x 2 x 3 = 36 copies of the picture.
  ExtendedImageEffect copies;
  copies.set_default_file(0, add_picture(source));
  ParamGroupC* blur = copies.get_param_group(BLUR);
  set_int(blur->get_parameter(0), 1);
  set_sub_group(blur, 14, trail.move_x);
  set_sub_group(blur, 21, trail.move_y);
  set_sub_group(blur, 28, trail.scale_x);
  set_sub_group(blur, 35, trail.scale_y);
  set_colour(copies.get_param_group(ATTRIBUTES)->get_parameter(0), 0.6f, 0.45f, 0.3f);
  const std::vector<uint8_t> expected = draw(copies, 10.0f);

  // The baked picture, once, its centre and scale put where the copies were.
  const trail_picture::Baked baked = trail_picture::bake(source, trail, 256);
  ExtendedImageEffect once;
  once.set_default_file(0, add_picture(baked.picture));
  const float r = baked.pixels_per_unit;
  set_vector(once.get_param_group(TRANSFORM)->get_parameter(1), baked.centre_x * r,
             baked.centre_y * r);
  const std::vector<uint8_t> actual = draw(once, 10.0f / r);

  // The copies overlap and saturate in places, so a wrong sum shows as much as a wrong place.
  int lit = 0;
  int saturated = 0;
  int off = 0;
  long total_difference = 0;
  for (size_t i = 0; i < expected.size(); i += 3) {
    int difference = 0;
    for (int c = 0; c < 3; ++c) {
      difference = std::max(difference, std::abs(expected[i + c] - actual[i + c]));
    }
    lit += expected[i] + expected[i + 1] + expected[i + 2] > 0 ? 1 : 0;
    saturated += expected[i] == 255 ? 1 : 0;
    off += difference > 24 ? 1 : 0;
    total_difference += difference;
  }
  EXPECT_GT(lit, SIZE * SIZE / 8);
  EXPECT_GT(saturated, SIZE * SIZE / 50);
  // Only along the copies' edges, where the baked picture is filtered and the copies are not,
  // do they differ (about 3% of the lit pixels, a mean of 1). A copy moved, scaled or turned
  // the wrong way differs over half the picture, by a mean of 12 or more.
  EXPECT_LT(off, lit / 20) << "of " << lit;
  EXPECT_LT(static_cast<double>(total_difference) / (SIZE * SIZE), 2.5);
}

}  // namespace
