/*
 * Tests glyph drawing with a core X font through OpenGL display lists. SetUp chooses a framebuffer
 * config, opens a window of kWidth by kHeight with it, makes a GLX context current on that window,
 * loads the "fixed" font and builds its glyph lists from base_. draw replays lists for a string
 * and returns the raster x position it ends at, which each glyph moves by its advance. lit_pixels
 * reads the frame back and counts bright pixels, so tests compare the text's width and its ink
 * against the font's own metrics. Every test is skipped when no X server can be reached.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_font.h"
#include "platform/x11/x11_window.h"
#include "tests/platform/display_required.h"
#include "tests/platform/pixel_projection.h"

namespace {

using platform::X11Font;

// Size of the window and of the readback in lit_pixels; the text starts at (4, 10), well inside
// it.
constexpr int kWidth = 128;
constexpr int kHeight = 32;

class X11FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    platform::FramebufferRequest request;
    ASSERT_TRUE(config_.choose(request));
    platform::WindowRequest window_request;
    window_request.title = "font test";
    window_request.width = kWidth;
    window_request.height = kHeight;
    window_request.config = &config_;
    window_.reset(platform::X11Window::create(window_request));
    ASSERT_NE(window_, nullptr);
    context_.reset(platform::GlxContext::create(config_, nullptr));
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(context_->make_current(*window_));
    font_.reset(X11Font::load("fixed"));
    ASSERT_NE(font_, nullptr);
    // The device's use: 255 lists for glyphs 0..254.
    base_ = glGenLists(255);
    // Each list index is base_ plus a character code, which is why draw sets glListBase(base_) and
    // passes the string's bytes as the list names.
    ASSERT_TRUE(font_->build_display_lists(0, 255, base_));

    gl_test::project_pixels(kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 1, 1);
  }
  void TearDown() override { platform::GlxContext::release_current(); }

  // Each byte b calls list base_ + b; the raster position starts at x = 4 and each glyph's bitmap
  // moves it by its advance, so the returned x is 4 plus the summed advances, e.g. "H H" gives 4 +
  // 2 * letter + space.
  float draw(const char* text) {
    glRasterPos2i(4, 10);
    glListBase(base_);
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
    float position[4] = {};
    glGetFloatv(GL_CURRENT_RASTER_POSITION, position);
    return position[0];
  }

  // Reads the back buffer, where drawing lands before any swap; with white text on a black clear,
  // a red byte over 128 marks a text pixel.
  int lit_pixels() {
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    // Steps over RGBA quadruples and looks at red only.
    for (std::size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 128 ? 1 : 0;
    return lit;
  }

  platform::GlxConfig config_;
  std::unique_ptr<platform::X11Window> window_;
  std::unique_ptr<platform::GlxContext> context_;
  std::unique_ptr<X11Font> font_;
  GLuint base_ = 0;
};

TEST_F(X11FontTest, TextDrawsPixels) {
  EXPECT_EQ(lit_pixels(), 0);
  draw("Hi");
  EXPECT_GT(lit_pixels(), 5);
}

TEST_F(X11FontTest, BlankGlyphsAdvanceByTheirWidth) {
  const int space = font_->advance(' ');
  const int letter = font_->advance('H');
  ASSERT_GT(space, 0);
  ASSERT_GT(letter, 0);
  // One space from x = 4 ends at 4 + space, showing a blank glyph still moves the pen.
  EXPECT_FLOAT_EQ(draw(" "), 4.0f + space);
  EXPECT_FLOAT_EQ(draw("H H"), 4.0f + 2 * letter + space);
  // The space draws nothing itself.
  glClear(GL_COLOR_BUFFER_BIT);
  draw("   ");
  EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(X11FontTest, MissingFontAndBadRangesAreRefused) {
  EXPECT_EQ(X11Font::load("-nosuch-font-*-*-*-*-*-*-*-*-*-*-*-*"), nullptr);
  // 257 lists go past the 255 generated, and a negative first code is out of range; both are
  // refused.
  EXPECT_FALSE(font_->build_display_lists(0, 257, base_));
  EXPECT_FALSE(font_->build_display_lists(-1, 10, base_));
  // Codes outside 0..255 have no advance and answer 0.
  EXPECT_EQ(font_->advance(-1), 0);
  EXPECT_EQ(font_->advance(256), 0);
  EXPECT_GT(font_->ascent() + font_->descent(), 0);
}

}  // namespace
