// Image layers weighed by what they fill, from the one budget of a player frame: trail samples
// and borders by their pixels, drawn in order while they fit, the Render group's clear by what
// it clears, the Simple Image quad by its pixels, and the documents of view-filling trails
// shown directly, through nested Scene Effects and through Scene to Image importers, drawn as
// the player draws a frame.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "plugins/image/simple_image_effect.h"
#include "runtime/color.h"
#include "runtime/device_context.h"
#include "runtime/effect.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/frame_budget.h"
#include "runtime/gl_entry_points.h"
#include "runtime/importable.h"
#include "runtime/layer.h"
#include "runtime/layer_walk.h"
#include "runtime/opengl_device.h"
#include "runtime/param_group.h"
#include "runtime/time_context.h"
#include "runtime/vector2.h"
#include "tests/image/budget_document_fixture.h"
#include "tests/image/image_window_fixture.h"
#include "tests/image/plugin_fixture.h"
#include "tests/platform/frame_with_left.h"

using budget_document::DocumentC;
using plugin_fixture::set_color;
using plugin_fixture::set_float;
using plugin_fixture::set_int;
using plugin_fixture::set_vector;
using image_window::Rgb;

namespace {

constexpr int kWidth = budget_document::SCENE_WIDTH;
constexpr int kHeight = budget_document::SCENE_HEIGHT;
// What a quad or a clear over the whole 800 x 600 view weighs: 480,000 / 128.
constexpr int64_t kView = 3750;
constexpr int64_t kViewPixels = int64_t{kWidth} * kHeight;
constexpr int64_t kFrame = FrameBudgetC::FRAME_PRIMITIVES;

// Extended Image groups and parameters by index.
constexpr int TRANSFORM = ExtendedImageEffect::GROUP_TRANSFORM;
constexpr int RENDER = ExtendedImageEffect::GROUP_RENDER;
constexpr int BORDER = ExtendedImageEffect::GROUP_BORDER;
constexpr int BLUR = ExtendedImageEffect::GROUP_BLUR;
constexpr int RENDER_CLEAR_COLOR = RenderParamGroup::CLEAR_COLOR;
constexpr int RENDER_COLOR_VALUE = RenderParamGroup::COLOR_VALUE;
constexpr int RENDER_CLEAR_DEPTH = RenderParamGroup::CLEAR_DEPTH;
constexpr int RENDER_CULL_FACE = RenderParamGroup::CULL_FACE;

// A device window of the documents' size whose layout is its pixels; effects and documents
// are drawn inside player frames, with the fragments that pass counted.
class ImageFrameBudgetGlTest : public image_window::ImageWindowTest {
 protected:
  ImageFrameBudgetGlTest() : ImageWindowTest(kWidth, kHeight, 2) {}

  void SetUp() override {
    ImageWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(load_gl_entry_points());
    glGenQueries(1, &m_query);
  }

  void TearDown() override {
    if (m_query != 0) glDeleteQueries(1, &m_query);
  }

  // The player's initialise walk: effects, then importables.
  void initialize(DocumentC& document) {
    SceneC& scene = document.scene();
    for (int l = 0; l < scene.get_layer_count(); ++l) {
      LayerC* layer = scene.get_layer(l);
      for (int e = 0; e < layer->get_effect_count(); ++e) {
        layer->get_effect(e)->initialize(1, &m_context, &m_time);
      }
    }
    for (int i = 0; i < document.files().get_file_count(); ++i) {
      document.files().get_file(i)->get_importable()->initialize(1, &m_context, &m_time);
    }
  }

  // A player frame that draws what `draw` draws after its own black clear, with at most
  // `left` of its primitives left for it (the frame's clear included); the fragments that
  // passed. m_used is what the frame took in all.
  uint64_t draw_frame(const std::function<void()>& draw, int64_t left = kFrame) {
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
    {
      const gl_test::FrameWithLeft frame(left);
      m_device->activate();
      m_device->begin_frame();
      m_device->clear(15, ColorC(0, 0, 0, 1), 1.0f, 0);
      m_device->begin_effects();
      draw();
      m_device->end_effects();
      m_device->end_frame();
      m_used = frame.used();
    }
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 samples = 0;
    glGetQueryObjectui64v(m_query, GL_QUERY_RESULT, &samples);
    read_pixels();
    return samples;
  }
  uint64_t draw_effect(EffectC& effect, int64_t left = kFrame) {
    return draw_frame([&] { effect.do_frame(0, &m_context, &m_time); }, left);
  }
  uint64_t draw_document(DocumentC& document) {
    return draw_frame(
        [&] { draw_layers(&document.scene(), 0, &m_context, &m_time); });
  }

  // A PNG of one colour.
  FileHandleC* add_png(int width, int height, const std::vector<uint8_t>& rgb) {
    return add_image(new PngImageImporter(), plugin_fixture::solid_png_file(width, height, 2, rgb));
  }

  GLuint m_query = 0;
  int64_t m_used = 0;
};

// One row of the table of documents: what a player frame of it takes, and what it draws.
struct DocumentRow {
  const char* name;
  std::function<void(DocumentC&)> build;
  // Weighed by hand from the weights of the frame's draws.
  int64_t used;
  // The view-filling quads drawn: trail samples shown directly, Clear Layout fills and Simple
  // Image quads on the window (the importers' samples fill their buffers, not the window).
  int64_t view_quads;
};

class DocumentRowsTest : public ImageFrameBudgetGlTest,
                         public ::testing::WithParamInterface<DocumentRow> {};

TEST_P(DocumentRowsTest, AFrameTakesNoMoreThanItsPrimitivesAndDrawsWhatItTook) {
  const DocumentRow& row = GetParam();
  DocumentC document;
  row.build(document);
  document.write_when_asked(row.name);
  initialize(document);
  const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const uint64_t fragments = draw_document(document);
    EXPECT_EQ(m_used, row.used);
    EXPECT_EQ(fragments, static_cast<uint64_t>(row.view_quads * kViewPixels));
  }
  EXPECT_GT(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DocumentRowsTest,
    ::testing::Values(
        // The frame's clear, the layer's depth clear and 277 samples, all over the view, are
        // the 279 view fills the frame holds (1,046,250; 2,326 left).
        DocumentRow{"view-filling-trail",
                    [](DocumentC& d) { budget_document::build_view_filling_trail(d, 128); },
                    279 * kView, 277},
        // Depth first: the frame's clear, the Clear Layout fills of levels 1 to 7, two deepest
        // passes (each a fill, a depth clear and 64 samples: 66), level 7's second fill and
        // its two deepest (141 + 132 = 273), level 6's second fill, its level 7 fill, and a
        // deepest pass with its fill, its clear and 2 samples (279). Quads on the view: 15
        // fills and 258 samples.
        DocumentRow{"doubling-scene-effects",
                    [](DocumentC& d) { budget_document::build_doubling_scene_effects(d, 8, 8); },
                    279 * kView, 273},
        // Each importer's pass into its 1024 x 512 buffer takes 8,192 for the clear and the
        // copy; in the buffer its layer's depth clear and its 64 samples each cover all of it
        // (4,096); then the layer's quad on the view (3,750): 278,182 a layer. Three layers
        // take 834,546 after the frame's clear; the fourth's pass and clear leave 197,992 for
        // 48 samples (1,384 left), and nothing more fits.
        DocumentRow{"scene-to-image-importers",
                    [](DocumentC& d) { budget_document::build_scene_to_image_importers(d, 16, 8); },
                    kFrame - 1384, 3}),
    [](const ::testing::TestParamInfo<DocumentRow>& info) {
      std::string name = info.param.name;
      std::erase(name, '-');
      return name;
    });

// Three 50 x 50 samples of the fill colour, 100 units apart from x = 100 (the newest, drawn
// last) to 300 (the oldest, drawn first); no clears.
void make_three_samples(ExtendedImageEffect& effect) {
  set_vector(effect.get_param_group(TRANSFORM), 0, Vector2C(100, 300));
  set_int(effect.get_param_group(RENDER), RENDER_CLEAR_DEPTH, 0);
  set_int(effect.get_param_group(RENDER), RENDER_CULL_FACE, 0);
  ParamGroupC* blur = effect.get_param_group(BLUR);
  set_int(blur, 0, 1);
  set_int(blur, 14, 1);  // Move X: 3 frames, 0 to 300, linear, not fading
  set_int(blur, 15, 3);
  set_float(blur, 16, 0);
  set_float(blur, 17, 300);
  set_int(blur, 18, 1);
  set_float(blur, 19, 0);
}

TEST_F(ImageFrameBudgetGlTest, TrailSamplesDrawInOrderWhileTheyFit) {
  ExtendedImageEffect effect;
  make_three_samples(effect);
  // A 50 x 50 quad fills 2,500 pixels, under the least a quad weighs (32).
  struct Case {
    int64_t left_after_clear;
    bool drawn[3];  // at x = 300, 200, 100
  };
  for (const Case& c : {Case{96, {true, true, true}}, Case{95, {true, true, false}},
                        Case{64, {true, true, false}}, Case{63, {true, false, false}},
                        Case{31, {false, false, false}}}) {
    SCOPED_TRACE(c.left_after_clear);
    const uint64_t fragments = draw_effect(effect, kView + c.left_after_clear);
    int drawn = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(lit(300 - 100 * k, 300), c.drawn[k]) << k;
      drawn += c.drawn[k] ? 1 : 0;
    }
    EXPECT_EQ(fragments, static_cast<uint64_t>(2500 * drawn));
    EXPECT_EQ(m_used, kView + 32 * drawn);
  }
}

// The picture in the middle of the view, neither culled nor clearing depth, the Render group
// clearing colour to blue before it.
void show_over_blue(ExtendedImageEffect& effect, FileHandleC* picture) {
  effect.set_default_file(0, picture);
  set_vector(effect.get_param_group(TRANSFORM), 0, Vector2C(400, 300));
  ParamGroupC* render = effect.get_param_group(RENDER);
  set_int(render, RENDER_CULL_FACE, 0);
  set_int(render, RENDER_CLEAR_DEPTH, 0);
  set_int(render, RENDER_CLEAR_COLOR, 1);
  set_color(render, RENDER_COLOR_VALUE, ColorC(0, 0, 1, 1));
}

TEST_F(ImageFrameBudgetGlTest, BordersAndTheClearComeBeforeTheImage) {
  // A green 120 x 60 picture (7,200 pixels: 57) in a red 10-pixel border (140 x 80 = 11,200
  // pixels: 88). With the border the scissor is off: the Render group's clear of colour (blue)
  // covers the whole view (3,750).
  FileHandleC* green = add_png(120, 60, {0, 255, 0});
  ExtendedImageEffect effect;
  show_over_blue(effect, green);
  ParamGroupC* border = effect.get_param_group(BORDER);
  set_int(border, 0, 1);
  set_int(border, 2, 10);
  set_color(border, 1, ColorC(1, 0, 0, 1));

  struct Case {
    int64_t left_after_frame_clear;
    int64_t used;
    Rgb centre;
    Rgb border;
    Rgb corner;
  };
  const Rgb black{0, 0, 0};
  const Rgb red{255, 0, 0};
  // The picture is rescaled to 128 x 64 for its texture, which leaves its green at 253.
  const Rgb green_rgb{0, 253, 0};
  const Rgb blue{0, 0, 255};
  for (const Case& c : {
           // All of it: the clear covers the border, the picture comes last.
           Case{88 + 3750 + 57, 88 + 3750 + 57, green_rgb, blue, blue},
           // No room for the picture: the clear has covered the border as well.
           Case{88 + 3750 + 56, 88 + 3750, blue, blue, blue},
           // No room for the clear: border and picture, nothing around them.
           Case{88 + 57 + 100, 88 + 57, green_rgb, red, black},
           // Room for the border alone.
           Case{88 + 56, 88, red, red, black},
           // Nothing but the clear of the frame itself.
           Case{56, 0, black, black, black},
       }) {
    SCOPED_TRACE(c.left_after_frame_clear);
    draw_effect(effect, kView + c.left_after_frame_clear);
    EXPECT_EQ(m_used, kView + c.used);
    EXPECT_EQ(pixel(400, 300), c.centre);
    EXPECT_EQ(pixel(400 - 60 - 5, 300), c.border);
    EXPECT_EQ(pixel(10, 10), c.corner);
  }
}

TEST_F(ImageFrameBudgetGlTest, TheClearUnderTheScissorWeighsTheImagesBox) {
  // A 100 x 100 white picture: the scissor is its box, so the blue clear covers 10,000 pixels
  // (79) and the picture as many.
  FileHandleC* white = add_png(100, 100, {255, 255, 255});
  ExtendedImageEffect effect;
  show_over_blue(effect, white);
  draw_effect(effect);
  EXPECT_EQ(m_used, kView + 79 + 79);
  EXPECT_GT(pixel(400, 300)[0], 200);
  EXPECT_FALSE(lit(345, 300));
  // With room for the clear alone, the clear is done and the picture left out.
  draw_effect(effect, kView + 79 + 78);
  EXPECT_EQ(m_used, kView + 79);
  EXPECT_EQ(pixel(400, 300), (Rgb{0, 0, 255}));
  EXPECT_FALSE(lit(345, 300));
}

TEST_F(ImageFrameBudgetGlTest, ASimpleImageQuadIsDrawnWhenItsPixelsFit) {
  // 300 x 200 = 60,000 pixels: 469.
  FileHandleC* white = add_png(300, 200, {255, 255, 255});
  SimpleImageEffect effect;
  effect.set_default_file(0, white);
  set_vector(effect.get_param_group(TRANSFORM), 0, Vector2C(400, 300));
  for (const int64_t left : {int64_t{469}, int64_t{468}}) {
    SCOPED_TRACE(left);
    const uint64_t fragments = draw_effect(effect, kView + left);
    const bool drawn = left == 469;
    EXPECT_EQ(fragments, drawn ? 60000u : 0u);
    EXPECT_EQ(m_used, kView + (drawn ? 469 : 0));
    EXPECT_EQ(lit(400, 300), drawn);
  }
}

}  // namespace
