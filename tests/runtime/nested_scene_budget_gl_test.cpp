// The runtime's draws weighed by what they fill, from the one budget of a player frame: the
// frame's own clear by the window's pixels, a Scene to Image pass by its buffer's (its clear
// and its copy), a Scene Effect's Clear Layout fill by the nested rectangle's, and the GUI
// draw interface's shapes, points and glyphs by theirs.

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nested_scene_fixture.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_font.h"
#include "runtime/box2.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/gui_draw_interface.h"
#include "runtime/layer.h"
#include "runtime/nested_scene_frame.h"
#include "runtime/opengl_device.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"
#include "tests/platform/frame_with_left.h"

using namespace nested_scene_test;
using gl_test::Pixel;
using gl_test::read_back;

namespace {

constexpr int kWidth = NestedSceneWindowTest::WIDTH;
constexpr int kHeight = NestedSceneWindowTest::HEIGHT;
constexpr int64_t kFrame = FrameBudgetC::FRAME_PRIMITIVES;
// The frame's clear of the 640 x 480 window: 307,200 / 128.
constexpr int64_t kWindowClear = 2400;

const Pixel BLACK{0, 0, 0};
const Pixel RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const ColorC RED_C(1, 0, 0, 1);
const ColorC GREEN_C(0, 1, 0, 1);

// Frames are drawn as the player draws them, inside player frames with some of their
// primitives left.
class NestedSceneBudgetTest : public NestedSceneWindowTest {
 protected:
  // An initialised Scene to Image importer of source.
  SceneToImageImportC* add_importer(FileHandleC* source, FileHandleC** file = nullptr) {
    SceneToImageImportC* image = add_image(source, file);
    image->initialize(1, &m_dc, &m_time);
    return image;
  }

  // One player frame with at most `left` of its primitives left for it: its own clear, then
  // the layers. m_used is what it took.
  void draw_frame(int64_t left = kFrame) {
    const gl_test::FrameWithLeft frame(left);
    draw(0);
    m_used = frame.used();
  }

  // The importer's texture's pixel at (x, y).
  Pixel texel(SceneToImageImportC* image, int x, int y) { return read_texture(image).at(x, y); }

  int64_t m_used = 0;
};

TEST_F(NestedSceneBudgetTest, TheFramesClearWeighsTheWindowAndIsLeftOutWhenItDoesNotFit) {
  *m_scene->get_colour() = RED_C;
  draw_frame();
  EXPECT_EQ(m_used, kWindowClear);
  EXPECT_EQ(read_back(320, 240), RED);
  *m_scene->get_colour() = GREEN_C;
  draw_frame(kWindowClear - 1);
  EXPECT_EQ(m_used, 0);
  EXPECT_EQ(read_back(320, 240), RED);
  draw_frame(kWindowClear);
  EXPECT_EQ(read_back(320, 240), GREEN);
}

// Probes that each evaluate one Scene to Image importer of a square nested scene, in a frame.
struct ImportRow {
  int side;
  int probes;
  // The buffer's side, at most MAX_BUFFER_SIDE.
  int buffer;
  // Passes that draw the nested scene, and what the frame takes: its clear, and each pass's
  // clear and copy of the buffer (2 x side^2 / 128).
  int passes;
  int64_t used;
};

class SceneToImagePassesTest : public NestedSceneBudgetTest,
                               public ::testing::WithParamInterface<ImportRow> {};

TEST_P(SceneToImagePassesTest, APassWeighsItsBuffersPixels) {
  const ImportRow& row = GetParam();
  FileHandleC* nested = add_scene(row.side, row.side, GREEN_C);
  auto* inside = new ProbeEffectC();
  add_layer(*scene_of(nested), inside);
  FileHandleC* file = nullptr;
  SceneToImageImportC* image = add_importer(nested, &file);
  ASSERT_GE(image->get_buffer_index(), 0);
  const SceneToImageImportC::PoolEntry& entry =
      SceneToImageImportC::get_buffer_pool()[image->get_buffer_index()];
  ASSERT_NE(entry.buffer, nullptr);
  EXPECT_EQ(entry.width, row.buffer);
  EXPECT_EQ(entry.height, row.buffer);
  for (int i = 0; i < row.probes; ++i) add_layer(*m_scene, new ProbeEffectC(file));
  const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    inside->frames = 0;
    draw_frame();
    EXPECT_EQ(inside->frames, row.passes);
    EXPECT_EQ(m_used, row.used);
  }
  EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES) > refusals,
            row.passes < row.probes);
  EXPECT_EQ(texel(image, 1, 1), GREEN);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SceneToImagePassesTest,
    ::testing::Values(
        // 65,536 pixels: 512 for the clear and as much for the copy; all 256 passes fit.
        ImportRow{256, 256, 256, 256, kWindowClear + 256 * 1024},
        // 16,777,216 pixels: 131,072 each; three passes fit in what the window's clear leaves.
        ImportRow{4096, 256, 4096, 3, kWindowClear + 3 * 262144},
        // The buffer keeps to 4096 x 4096 (one of 8192 x 8192 would weigh the whole frame).
        ImportRow{8192, 4, 4096, 3, kWindowClear + 3 * 262144}),
    [](const ::testing::TestParamInfo<ImportRow>& info) {
      return "Side" + std::to_string(info.param.side);
    });

TEST_F(NestedSceneBudgetTest, ImportersSharingABufferShowWhatItLastHeld) {
  // A red and a green scene of one size share one 256 x 256 buffer. The green one's importer
  // is evaluated first, then the red one's.
  FileHandleC* red_file = nullptr;
  FileHandleC* green_file = nullptr;
  SceneToImageImportC* red = add_importer(add_scene(256, 256, RED_C), &red_file);
  SceneToImageImportC* green = add_importer(add_scene(256, 256, GREEN_C), &green_file);
  ASSERT_EQ(red->get_buffer_index(), green->get_buffer_index());
  add_layer(*m_scene, new ProbeEffectC(red_file));
  add_layer(*m_scene, new ProbeEffectC(green_file));
  draw_frame();
  EXPECT_EQ(m_used, kWindowClear + 2 * 1024);
  EXPECT_EQ(texel(red, 1, 1), RED);
  // Room for one pass: the red importer's does not fit, and it shows the green picture.
  draw_frame(kWindowClear + 1024 + 1023);
  EXPECT_EQ(m_used, kWindowClear + 1024);
  EXPECT_EQ(texel(red, 1, 1), GREEN);
  EXPECT_EQ(texel(green, 1, 1), GREEN);
}

TEST_F(NestedSceneBudgetTest, AClearLayoutFillWeighsTheNestedRectangle) {
  // 320 x 240 over the middle of the window: 76,800 pixels, 600.
  FileHandleC* red = add_scene(320, 240, RED_C);
  add_layer(*m_scene, make_scene_effect(red, Vector2C(320, 240), Vector2C(1, 1)));
  draw_frame(kWindowClear + 600);
  EXPECT_EQ(m_used, kWindowClear + 600);
  EXPECT_EQ(read_back(320, 240), RED);
  EXPECT_EQ(read_back(100, 240), BLACK);
  draw_frame(kWindowClear + 599);
  EXPECT_EQ(m_used, kWindowClear);
  EXPECT_EQ(read_back(320, 240), BLACK);
}

// The GUI draw interface over the window's layout, inside a frame with `left` primitives.
class GuiDrawBudgetTest : public NestedSceneBudgetTest {
 protected:
  GUIDrawInterfaceC* gui() {
    return static_cast<GUIDrawInterfaceC*>(
        m_device->query_interface(SUPERCLASS_GUI_DRAW_INTERFACE));
  }
  // Draws in a frame of its own after a black clear outside it; what the frame took.
  int64_t draw(const std::function<void(GUIDrawInterfaceC&)>& what, int64_t left = kFrame) {
    m_device->activate();
    glClearColor(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT);
    const gl_test::FrameWithLeft frame(left);
    gui()->begin_draw();
    gui()->set_color(ColorC(1, 1, 1, 1));
    what(*gui());
    gui()->end_draw();
    glFinish();
    return frame.used();
  }
  // The pixels drawn in columns from..to - 1.
  int lit_pixels(int from = 0, int to = kWidth) {
    std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = from; x < to; ++x) {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
        lit += p[0] + p[1] + p[2] > 0 ? 1 : 0;
      }
    }
    return lit;
  }
};

struct GuiRow {
  const char* name;
  std::function<void(GUIDrawInterfaceC&)> draw;
  // Each line segment weighs one for every 128 pixels of its length times the width, and at
  // least one; a point its size squared.
  int64_t weight;
};

TEST_F(GuiDrawBudgetTest, EachShapeWeighsItsPixelsAndIsLeftOutWhenItDoesNotFit) {
  const GuiRow rows[] = {
      // A thin line weighs as one of the least width, 6: 1,800 pixels.
      {"a line 300 long", [](GUIDrawInterfaceC& g) { g.draw_line({10, 10}, {310, 10}); }, 15},
      {"a line 300 long and 10 wide",
       [](GUIDrawInterfaceC& g) {
         glLineWidth(10.0f);
         g.draw_line({10, 10}, {310, 10});
       },
       24},
      {"a point of 20 pixels",
       [](GUIDrawInterfaceC& g) {
         g.set_point_size(20.0f);
         g.draw_point({100, 100});
       },
       4},
      // 200 + 100 + 200 + 100 pixels of outline, 6 wide.
      {"a box", [](GUIDrawInterfaceC& g) { g.draw_box({100, 100}, {300, 200}); },
       10 + 5 + 10 + 5},
      {"a selection box",
       [](GUIDrawInterfaceC& g) { g.draw_selection_box({100, 100}, {300, 200}); }, 30},
      // Two diameters of 200 and sixteen sides of 2 x 100 x sin(pi / 16) = 39, 6 wide.
      {"a circle", [](GUIDrawInterfaceC& g) { g.draw_circle({320, 240}, 100.0f); },
       2 * 10 + 16 * 2},
      // The frame over the whole window.
      {"the layout", [](GUIDrawInterfaceC& g) { g.draw_layout(ColorC(1, 1, 1, 1)); }, 2400},
  };
  for (const GuiRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(draw(row.draw), row.weight);
    EXPECT_GT(lit_pixels(), 0);
    EXPECT_EQ(draw(row.draw, row.weight - 1), 0);
    EXPECT_EQ(lit_pixels(), 0);
    glLineWidth(1.0f);
    glPointSize(1.0f);
  }
}

TEST_F(GuiDrawBudgetTest, AGridDrawsItsPointsInOrderWhileTheyFit) {
  // 63 x 47 points of one pixel, one each.
  auto grid = [](GUIDrawInterfaceC& g) { g.draw_grid(640.0f, 480.0f, 10.0f); };
  EXPECT_EQ(draw(grid), 63 * 47);
  EXPECT_EQ(lit_pixels(), 63 * 47);
  EXPECT_EQ(draw(grid, 1000), 1000);
  EXPECT_EQ(lit_pixels(), 1000);
  // Column by column from the left: 21 whole columns of 47 (x = 10 to 210) and 13 points of
  // the next.
  EXPECT_EQ(lit_pixels(0, 215), 21 * 47);
  EXPECT_EQ(lit_pixels(225, kWidth), 0);
}

TEST_F(GuiDrawBudgetTest, TextDrawsItsGlyphsInOrderWhileTheyFit) {
  std::unique_ptr<platform::X11Font> font(platform::X11Font::load("fixed"));
  ASSERT_NE(font, nullptr);
  m_device->activate();
  gui()->use_font(font.get());
  // Each glyph is a bitmap of its advance times the font's height.
  const int64_t height = font->ascent() + font->descent();
  auto weight = [&](char c) { return FillWeigherC::plain_fill(font->advance(c) * height, 1); };
  const int64_t all = weight('W') + weight('i') + weight('d') + weight('e');
  auto text = [](GUIDrawInterfaceC& g) { g.draw_text({100, 100}, "Wide"); };
  EXPECT_EQ(draw(text), all);
  // The raster position moves on by the advance of every glyph drawn.
  auto raster_x = [] {
    GLfloat position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
  };
  EXPECT_EQ(raster_x(), 100.0f + font->advance('W') + font->advance('i') + font->advance('d') +
                            font->advance('e'));
  const int64_t two = weight('W') + weight('i');
  EXPECT_EQ(draw(text, two + weight('d') - 1), two);
  EXPECT_EQ(raster_x(), 100.0f + font->advance('W') + font->advance('i'));
}

}  // namespace
