/*
 * Gives each effect drawing test a current off-screen OpenGL context. SetUp skips when there is no
 * X display, then makes the context, loads GLEW and resets and clears the view. TearDown checks
 * that no GL error was left, then releases the context.
 */
#include <GL/glew.h>

#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "tests/effects/effect_gl_fixture.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"

namespace effects_test {

void EffectGlTest::SetUp() {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  ASSERT_TRUE(context_.make(kWidth, kHeight, 0)) << context_.failure();
  // glewInit needs the context made just above to be current, so the order of these two lines
  // matters.
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  ResetView();
  ClearToBlack();
}

void EffectGlTest::ResetView() {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

void EffectGlTest::TearDown() {
  // glGetError is asked only when a context was made; a skipped or failed SetUp leaves none
  // current.
  if (context_.made()) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  platform::GlxContext::release_current();
}

void EffectGlTest::ClearToBlack() {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

std::vector<uint8_t> EffectGlTest::Pixel(int x, int y) {
  return gl_test::read_back_bytes(x, y, 1, 1, GL_RGB);
}

}  // namespace effects_test
