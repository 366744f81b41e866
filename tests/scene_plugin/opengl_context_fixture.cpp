/*
 * Implements the shared GL fixture. SetUp skips without an X server; otherwise it makes the
 * off-screen context, loads GLEW and sets the viewport to the whole 16 x 16 surface. TearDown
 * checks that no GL error is pending and releases the current context. The helpers read pixels,
 * integers and enabled flags from whichever context is current.
 */
#include <GL/glew.h>

#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace scene_plugin_test {

void OpenGLContextTest::SetUp() {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  ASSERT_TRUE(context_.make(kWidth, kHeight, 8)) << context_.failure();
  // glewInit can only load entry points once a context is current, so it must follow make.
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  glViewport(0, 0, kWidth, kHeight);
}

void OpenGLContextTest::TearDown() {
  // A skipped or failed SetUp leaves no context to query, but the context is still released below.
  if (context_.made()) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  platform::GlxContext::release_current();
}

std::vector<uint8_t> OpenGLContextTest::Pixel(int x, int y) {
  // A 1 x 1 read in RGBA gives four bytes.
  return gl_test::read_back_bytes(x, y, 1, 1, GL_RGBA);
}

int OpenGLContextTest::GetInt(uint32_t name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

bool OpenGLContextTest::IsOn(uint32_t capability) { return glIsEnabled(capability) == GL_TRUE; }

}  // namespace scene_plugin_test
