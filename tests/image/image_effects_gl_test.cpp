/*
 * Draws image effects into a 640 x 480 test window and checks the read-back pixels and the GL
 * state they leave. Pictures are registered through add_image with an importer and file bytes, and
 * the returned handle becomes an effect's default file. Parameters are set by group and index
 * through the plugin_fixture setters. Every drawing sits between begin_frame, which clears and
 * pushes all attributes, and end_frame, which finishes, reads the pixels and pops. Because of that
 * order, pixel and lit only see the last frame, and the state tests query GL between the two
 * calls.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/image/state_param_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/color.h"
#include "runtime/device_context.h"
#include "runtime/file_list.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/time_context.h"
#include "runtime/vector2.h"
#include "tests/image/image_fixture.h"
#include "tests/image/image_window_fixture.h"
#include "tests/image/plugin_fixture.h"

using plugin_fixture::Bytes;
using plugin_fixture::set_color;
using plugin_fixture::set_float;
using plugin_fixture::set_int;
using plugin_fixture::set_vector;
using image_window::Rgb;

namespace {

// These must match the window size, because the row and column counts below loop over them.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A 640 x 480 window; effects are drawn by calling them directly, as the player does.
class ImageEffectsGlTest : public image_window::ImageWindowTest {
 protected:
  ImageEffectsGlTest() : ImageWindowTest(kWidth, kHeight, 0) {}

  // Scissor is disabled so the clear covers the whole window. The attribute push makes the
  // attribute stack depth 1 during a frame, and undoes, at the pop, whatever state an effect set.
  void begin_frame() {
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
  }
  void end_frame() {
    // The draw must finish and the pixels be read before the pop restores state.
    glFinish();
    read_pixels();
    glPopAttrib();
  }
  // Gives a drawn width; for example, a 300-wide quad centred at x 320 covers x 170 to 469, which
  // is 300 pixels.
  int lit_in_row(int y) const {
    int n = 0;
    for (int x = 0; x < kWidth; ++x) n += lit(x, y) ? 1 : 0;
    return n;
  }
  int lit_in_column(int x) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y) n += lit(x, y) ? 1 : 0;
    return n;
  }

  // Draws at time 0 with the fixture's device and time contexts.
  void draw(EffectC& effect) { effect.do_frame(0, &m_context, &m_time); }
};

void expect_near(const Rgb& actual, const Rgb& expected, int tolerance) {
  // Tolerance applies per channel.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// The 300 x 200 quad centred at (320, 240) spans x 170 to 469 and y 140 to 339, which the edge
// checks probe from both sides.
TEST_F(ImageEffectsGlTest, WhitePngLayerIsAQuadPlacedByItsPosition) {
  FileHandleC* handle = add_image(new PngImageImporter(),
                                  plugin_fixture::solid_png_file(300, 200, 2, {255, 255, 255}));
  SimpleImageEffect effect;
  effect.set_default_file(0, handle);
  set_vector(effect.get_param_group(0), 0, Vector2C(320, 240));
  begin_frame();
  draw(effect);
  end_frame();
  EXPECT_EQ(lit_in_row(240), 300);
  EXPECT_EQ(lit_in_column(320), 200);
  EXPECT_FALSE(lit(169, 240));
  EXPECT_TRUE(lit(170, 240));
  EXPECT_TRUE(lit(469, 339));
  EXPECT_FALSE(lit(470, 240));
  // Inside its edges the rescaled white is 253; the clamped linear filter mixes in the
  // border at the outermost pixels only.
  for (const auto& at : {std::array<int, 2>{320, 240}, {173, 143}, {466, 336}, {173, 336}}) {
    EXPECT_EQ(pixel(at[0], at[1]), (Rgb{253, 253, 253})) << at[0] << "," << at[1];
  }
}

// png selects the importer; tolerance is the per-channel slack for lossy formats.
struct PictureCase {
  const char* name;
  bool png;
  Bytes file;
  Rgb expected;
  int tolerance;
};

// pixel holds the raw sample bytes of one pixel, repeated for all 65,536 pixels. For example, {1}
// at colour type 3 picks the second palette triple. palette holds flat RGB triples, and
// transparency holds one value per palette entry.
image_fixture::PngPicture solid_png(int colour_type, int depth, Bytes pixel, Bytes palette = {},
                                    Bytes transparency = {}) {
  image_fixture::PngPicture p;
  p.width = 256;
  p.height = 256;
  p.colour_type = colour_type;
  p.bit_depth = depth;
  for (int i = 0; i < 256 * 256; ++i) p.rows.insert(p.rows.end(), pixel.begin(), pixel.end());
  p.palette = std::move(palette);
  p.transparency = std::move(transparency);
  return p;
}

TEST_F(ImageEffectsGlTest, EachPictureKindDrawsItsColours) {
  const PictureCase cases[] = {
      {"gray png", true, image_fixture::write_png(solid_png(0, 8, {128})), {128, 128, 128}, 0},
      {"palette png", true, image_fixture::write_png(solid_png(3, 8, {1}, {0, 0, 0, 10, 200, 30})),
       {10, 200, 30}, 0},
      {"palette png with transparency", true,
       image_fixture::write_png(solid_png(3, 8, {0}, {60, 70, 80}, {200})), {60, 70, 80}, 0},
      // 16-bit samples give a texture without an image: the quad shows its fill colour.
      {"16-bit png", true, image_fixture::write_png(solid_png(2, 16, {0x20, 0, 0x20, 0, 0x20, 0})),
       {255, 255, 255}, 0},
      {"jpeg", false, plugin_fixture::solid_jpeg(256, 256, 200, 100, 50), {200, 100, 50}, 4},
      {"jp2", false, plugin_fixture::solid_j2k(256, 256, true, 30, 160, 220), {30, 160, 220}, 1},
      {"code stream", false, plugin_fixture::solid_j2k(256, 256, false, 220, 30, 90),
       {220, 30, 90}, 1},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // JpgImageImporter takes the JPEG, JP2 and code stream cases.
    TextureImageImportable* importer =
        c.png ? static_cast<TextureImageImportable*>(new PngImageImporter()) : new JpgImageImporter();
    FileHandleC* handle = add_image(importer, c.file);
    SimpleImageEffect effect;
    effect.set_default_file(0, handle);
    set_vector(effect.get_param_group(0), 0, Vector2C(320, 240));
    begin_frame();
    draw(effect);
    end_frame();
    expect_near(pixel(320, 240), c.expected, c.tolerance);
    // Each picture is 256 wide, so row 240 has 256 lit pixels whatever its colour.
    EXPECT_EQ(lit_in_row(240), 256);
  }
}

TEST_F(ImageEffectsGlTest, BrokenPicturesGiveNoTextureAndTheFillColour) {
  // A good red picture drawn first leaves its texture bound.
  FileHandleC* red = add_image(new PngImageImporter(),
                               plugin_fixture::solid_png_file(64, 64, 2, {255, 0, 0}));
  const Bytes png = plugin_fixture::solid_png_file(64, 64, 2, {0, 0, 255});
  const Bytes jpeg = plugin_fixture::solid_jpeg(64, 64, 0, 0, 255);
  const Bytes jp2 = plugin_fixture::solid_j2k(64, 64, true, 0, 0, 255);
  const Bytes j2k = plugin_fixture::solid_j2k(64, 64, false, 0, 0, 255);
  // Keeps the first size / 2 bytes, so a 1000-byte file becomes 500.
  auto half = [](const Bytes& b) { return Bytes(b.begin(), b.begin() + static_cast<long>(b.size() / 2)); };
  const struct {
    const char* name;
    bool png;
    Bytes file;
  } cases[] = {{"png", true, half(png)}, {"jpeg", false, half(jpeg)},
               {"jp2", false, half(jp2)}, {"code stream", false, half(j2k)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextureImageImportable* importer =
        c.png ? static_cast<TextureImageImportable*>(new PngImageImporter()) : new JpgImageImporter();
    FileHandleC* broken = add_image(importer, c.file, false);
    bool uploaded = false;
    // The upload is attempted, so uploaded turns true, yet no texture name results.
    EXPECT_EQ(importer->BindTextureOnly(nullptr, uploaded), 0u);
    EXPECT_TRUE(uploaded);
    SimpleImageEffect first;
    first.set_default_file(0, red);
    set_vector(first.get_param_group(0), 0, Vector2C(100, 100));
    SimpleImageEffect second;
    second.set_default_file(0, broken);
    set_vector(second.get_param_group(0), 0, Vector2C(400, 300));
    begin_frame();
    draw(first);
    draw(second);
    end_frame();
    EXPECT_EQ(pixel(100, 100), (Rgb{255, 0, 0}));
    // A picture of no size, untextured: a point at most, never the red picture.
    EXPECT_NE(pixel(400, 300), (Rgb{255, 0, 0}));
  }
}

TEST_F(ImageEffectsGlTest, BorderFramesTheImage) {
  FileHandleC* handle = add_image(new PngImageImporter(),
                                  plugin_fixture::solid_png_file(128, 64, 2, {0, 255, 0}));
  ExtendedImageEffect effect;
  effect.set_default_file(0, handle);
  set_vector(effect.get_param_group(0), 0, Vector2C(320, 240));
  ParamGroupC* border = effect.get_param_group(3);
  // Group 3 holds the border: index 0 is on, index 2 is a width of 10 and index 1 is the colour
  // red.
  set_int(border, 0, 1);
  set_int(border, 2, 10);
  set_color(border, 1, ColorC(1, 0, 0, 1));
  set_int(effect.get_param_group(2), 45, 0);  // no culling
  begin_frame();
  draw(effect);
  end_frame();
  EXPECT_EQ(pixel(320, 240), (Rgb{0, 255, 0}));
  // The half-sizes are 64 and 32, so x 320 - 64 - 5 = 251 lies in the middle of the 10-pixel
  // border.
  EXPECT_EQ(pixel(320 - 64 - 5, 240), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(320 + 64 + 5, 240), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(320, 240 + 32 + 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(320, 240 - 32 - 5), (Rgb{255, 0, 0}));
  // 128 + 2 * 10 = 148 lit pixels; the column has 64 + 2 * 10 = 84.
  EXPECT_EQ(lit_in_row(240), 128 + 20);
  EXPECT_EQ(lit_in_column(320), 64 + 20);
}

TEST_F(ImageEffectsGlTest, BlurTrailDrawsItsSamples) {
  ExtendedImageEffect effect;  // no image: 50 x 50 quads in the fill colour
  set_vector(effect.get_param_group(0), 0, Vector2C(100, 240));
  set_int(effect.get_param_group(2), 45, 0);
  ParamGroupC* blur = effect.get_param_group(4);
  set_int(blur, 0, 1);
  set_int(blur, 14, 1);  // Move X: frames 3, 0 to 300, linear
  set_int(blur, 15, 3);
  set_float(blur, 16, 0);
  set_float(blur, 17, 300);
  set_int(blur, 18, 1);
  begin_frame();
  draw(effect);
  end_frame();
  // Three samples over the 0 to 300 move fall at offsets 0, 100 and 200. Each 50-wide quad covers
  // its centre minus 25 to plus 24, so centre + 40 stays dark and the row holds 3 * 50 = 150 lit
  // pixels.
  for (int offset : {0, 100, 200}) {
    EXPECT_EQ(pixel(100 + offset, 240), (Rgb{255, 255, 255})) << offset;
    EXPECT_FALSE(lit(100 + offset + 40, 240)) << offset;
  }
  EXPECT_EQ(lit_in_row(240), 150);
}

TEST_F(ImageEffectsGlTest, ColorMaskStateHidesTheLayersDrawnAfterIt) {
  SimpleImageEffect image;
  set_vector(image.get_param_group(0), 0, Vector2C(320, 240));
  RenderStateEffect state;
  set_int(state.get_commands_group(), 0, RenderStateEffect::COMMAND_SET);
  static_cast<IntParamC*>(state.get_commands_group()->find_parameter(7))->set_val(0, 1);
  // One toggle is on, so there are two groups: the commands group and the group of that toggle.
  ASSERT_EQ(state.get_param_group_count(), 2);

  begin_frame();
  draw(image);
  end_frame();
  EXPECT_TRUE(lit(320, 240));

  // The player draws the later layer of the list first: the state, then the image.
  begin_frame();
  draw(state);
  draw(image);
  end_frame();
  EXPECT_FALSE(lit(320, 240));
}

// The test shows that groups follow the commands group in toggle order for the toggles that are
// on. Here toggles 2 and 12 make group 2 the Point State, while in the next test toggles 1, 2 and
// 4 make groups 1 to 3 Alpha, Blending and Fog.
TEST_F(ImageEffectsGlTest, RenderStateCommandsPushPopAndReset) {
  RenderStateEffect state;
  begin_frame();
  GLint depth = 0;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  ASSERT_EQ(depth, 1);
  set_int(state.get_commands_group(), 0, RenderStateEffect::COMMAND_PUSH);
  draw(state);
  draw(state);
  draw(state);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  // Three pushes on top of the frame's own push give a depth of 4.
  EXPECT_EQ(depth, 4);
  set_int(state.get_commands_group(), 0, RenderStateEffect::COMMAND_RESET);
  draw(state);
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
  // Reset takes the stack back to the frame's depth of 1, leaving begin_frame's push in place for
  // end_frame.
  EXPECT_EQ(depth, 1);

  // Blending activated with its defaults disables blending.
  glEnable(GL_BLEND);
  set_int(state.get_commands_group(), 0, RenderStateEffect::COMMAND_SET);
  static_cast<IntParamC*>(state.get_commands_group()->find_parameter(2))->set_val(0, 1);
  draw(state);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  // Point parameters go through the core or the extension's entry points.
  static_cast<IntParamC*>(state.get_commands_group()->find_parameter(12))->set_val(0, 1);
  ParamGroupC* point = state.get_param_group(2);
  ASSERT_STREQ(point->get_name(), "Point State");
  set_float(point, 1, 3.0f);  // Min Size
  draw(state);
  GLfloat min_size = 0;
  glGetFloatv(GL_POINT_SIZE_MIN, &min_size);
  EXPECT_FLOAT_EQ(min_size, 3.0f);
  end_frame();
  // The whole sequence, from push through point state, raised no GL error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each stored choice sends the OpenGL constant of its label's name: NOTEQUAL is comparison 5,
// REVERSE_SUBTRACT equation 2, CONSTANT_ALPHA and ONE_MINUS_CONSTANT_ALPHA factors 12 and 13,
// EXP2 fog mode 2.
TEST_F(ImageEffectsGlTest, StateChoicesSendTheConstantsOfTheirNames) {
  RenderStateEffect state;
  set_int(state.get_commands_group(), 0, RenderStateEffect::COMMAND_SET);
  for (int toggle : {1, 2, 4}) {  // Alpha, Blending and Fog State
    static_cast<IntParamC*>(state.get_commands_group()->find_parameter(toggle))->set_val(0, 1);
  }
  ParamGroupC* alpha = state.get_param_group(1);
  ParamGroupC* blending = state.get_param_group(2);
  ParamGroupC* fog = state.get_param_group(3);
  ASSERT_STREQ(alpha->get_name(), "Alpha State");
  ASSERT_STREQ(blending->get_name(), "Blending State");
  ASSERT_STREQ(fog->get_name(), "Fog State");
  const struct {
    ParamGroupC* group;
    int index;
    int value;
  } choices[] = {
      {alpha, 0, 1},     {alpha, 1, 5},      // on, NOTEQUAL
      {blending, 0, 1},  {blending, 1, 2},   // on, REVERSE_SUBTRACT
      {blending, 2, 12}, {blending, 3, 13},  // CONSTANT_ALPHA, ONE_MINUS_CONSTANT_ALPHA
      {fog, 0, 1},       {fog, 5, 2},        // on, EXP2
  };
  // These values are indices into each choice's labels, not GL constants; the query table below
  // checks what was actually sent.
  for (const auto& c : choices) set_int(c.group, c.index, c.value);
  const struct {
    GLenum query;
    GLint sent;
  } sent[] = {{GL_ALPHA_TEST_FUNC, GL_NOTEQUAL},
              {GL_BLEND_EQUATION, GL_FUNC_REVERSE_SUBTRACT},
              {GL_BLEND_SRC, GL_CONSTANT_ALPHA},
              {GL_BLEND_DST, GL_ONE_MINUS_CONSTANT_ALPHA},
              {GL_FOG_MODE, GL_EXP2}};

  begin_frame();
  draw(state);
  for (const auto& s : sent) {
    GLint value = 0;
    glGetIntegerv(s.query, &value);
    EXPECT_EQ(value, s.sent) << s.query;
  }
  end_frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The Alpha State's parameters are replaced by three floats with ids 0 to 2 before saving, so the
// loaded group no longer has the kinds of parameters the state expects.
TEST_F(ImageEffectsGlTest, StateGroupsOfTheWrongKindsArePassedOver) {
  // An "Alpha State" whose parameters are all floats, stored and loaded again: nothing of
  // it may be applied.
  RenderStateEffect stored;
  set_int(stored.get_commands_group(), 0, RenderStateEffect::COMMAND_SET);
  static_cast<IntParamC*>(stored.get_commands_group()->find_parameter(1))->set_val(0, 1);
  auto* alpha = static_cast<StateParamGroup*>(stored.get_param_group(1));
  ASSERT_STREQ(alpha->get_name(), "Alpha State");
  alpha->clear_parameters();
  for (int id = 0; id < 3; ++id) {
    alpha->add_parameter(FloatParamC::create(alpha, "x", 1.0f, id, 1, true, 0, 0, 0.01f));
  }
  const Bytes document = plugin_fixture::save_object(stored);
  RenderStateEffect state;
  EXPECT_EQ(plugin_fixture::load_object(document, state), IO_END);
  ASSERT_EQ(state.get_param_group_count(), 2);
  begin_frame();
  // Alpha test is enabled before the draw; it stays enabled only if the loaded Alpha State was not
  // applied.
  glEnable(GL_ALPHA_TEST);
  draw(state);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  end_frame();
}

TEST_F(ImageEffectsGlTest, RenderGroupDefaults) {
  RenderParamGroup render;
  // Evaluate(0) comes before ApplyStates, here and after the parameter change below.
  render.Evaluate(0);
  begin_frame();
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_ALPHA_TEST);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  // Each state was set away from its default beforehand, so every check below shows ApplyStates
  // writing it, except alpha test, which is expected to stay as set.
  render.ApplyStates();
  GLboolean mask[4] = {};
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint value = 0;
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_SRC_ALPHA);
  glGetIntegerv(GL_BLEND_DST, &value);
  EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_FRONT);
  EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));  // left as it was
  glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &value);
  EXPECT_EQ(value, 0);

  // Destination alpha factors are applied as GL_ONE.
  set_int(&render, 4, 7);
  render.Evaluate(0);
  render.ApplyStates();
  glGetIntegerv(GL_BLEND_SRC, &value);
  EXPECT_EQ(value, GL_ONE);
  end_frame();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
