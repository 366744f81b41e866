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

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "runtime/color.h"
#include "runtime/param.h"
#include "runtime/param_group.h"
#include "runtime/vector2.h"
#include "tests/image/image_window_fixture.h"
#include "tests/image/plugin_fixture.h"
#include "tools/show_builder/picture_writer.h"
#include "tools/show_builder/trail_picture.h"

using plugin_fixture::set_color;
using plugin_fixture::set_float;
using plugin_fixture::set_int;
using plugin_fixture::set_vector;

namespace {

constexpr int SIZE = 400;
constexpr int TRANSFORM = ExtendedImageEffect::GROUP_TRANSFORM;
constexpr int ATTRIBUTES = ExtendedImageEffect::GROUP_ATTRIBUTES;
constexpr int RENDER = ExtendedImageEffect::GROUP_RENDER;
constexpr int BLUR = ExtendedImageEffect::GROUP_BLUR;

// The index of the group's parameter of that name; -1, failing the test, where it has none.
int named(ParamGroupC* group, const char* name) {
  for (int i = 0; i < group->get_parameter_count(); ++i) {
    if (std::string(group->get_parameter(i)->get_name()) == name) return i;
  }
  ADD_FAILURE() << "no parameter " << name;
  return -1;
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

class GlowTrailGlTest : public image_window::ImageWindowTest {
 protected:
  GlowTrailGlTest() : ImageWindowTest(SIZE, SIZE, 0) {}

  FileHandleC* add_picture(const show_pictures::Picture& picture) {
    return add_image(new PngImageImporter(), show_pictures::encode_png(picture));
  }

  // The effect drawn alone over black, turned and scaled as the glow is, added on.
  std::vector<uint8_t> draw(ExtendedImageEffect& effect, float scale) {
    ParamGroupC* transform = effect.get_param_group(TRANSFORM);
    set_vector(transform, 0, Vector2C(SIZE / 2.0f, SIZE / 2.0f));
    set_float(transform, 2, 30.0f);
    set_vector(transform, 3, Vector2C(scale, scale));
    ParamGroupC* render = effect.get_param_group(RENDER);
    set_int(render, named(render, "Blending"), 1);
    set_int(render, named(render, "Src Blend Factor"), 5);
    set_int(render, named(render, "Dst Blend Factor"), 1);
    // This window's layout runs upwards, the show's downwards: no culling, either way round.
    set_int(render, RenderParamGroup::CULL_FACE, 0);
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
};

// One of the blur group's sub-groups, from its toggle's id on: toggle, frames, start, end,
// step type, alpha step (0: every copy fully opaque).
void set_sub_group(ParamGroupC* blur, int toggle, const trail_picture::Axis& axis) {
  set_int(blur, toggle, 1);
  set_int(blur, toggle + 1, axis.frames);
  set_float(blur, toggle + 2, axis.start);
  set_float(blur, toggle + 3, axis.end);
  set_int(blur, toggle + 4, axis.step_type);
  set_float(blur, toggle + 5, 0.0f);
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
  set_int(blur, 0, 1);
  set_sub_group(blur, 14, trail.move_x);
  set_sub_group(blur, 21, trail.move_y);
  set_sub_group(blur, 28, trail.scale_x);
  set_sub_group(blur, 35, trail.scale_y);
  set_color(copies.get_param_group(ATTRIBUTES), 0, ColorC(0.6f, 0.45f, 0.3f, 1.0f));
  const std::vector<uint8_t> expected = draw(copies, 10.0f);

  // The baked picture, once, its centre and scale put where the copies were.
  const trail_picture::Baked baked = trail_picture::bake(source, trail, 256);
  ExtendedImageEffect once;
  once.set_default_file(0, add_picture(baked.picture));
  const float r = baked.pixels_per_unit;
  set_vector(once.get_param_group(TRANSFORM), 1, Vector2C(baked.centre_x * r, baked.centre_y * r));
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
