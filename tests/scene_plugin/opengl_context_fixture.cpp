#include <GL/glew.h>

#include "tests/platform/display_required.h"
#include "platform/x11_display.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace scene_plugin_test {

void OpenGLContextTest::SetUp() {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  platform::FramebufferRequest request;
  request.alpha_bits = 8;
  request.double_buffer = true;
  request.for_window = false;
  request.for_pbuffer = true;
  ASSERT_TRUE(config_.choose(request));
  pbuffer_.reset(platform::GlxPbuffer::create(config_, kWidth, kHeight));
  ASSERT_NE(pbuffer_, nullptr);
  context_.reset(platform::GlxContext::create(config_, nullptr));
  ASSERT_NE(context_, nullptr);
  ASSERT_TRUE(context_->make_current(*pbuffer_));
  ASSERT_EQ(glewInit(), static_cast<GLenum>(GLEW_OK));
  glViewport(0, 0, kWidth, kHeight);
}

void OpenGLContextTest::TearDown() {
  if (context_) {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  platform::GlxContext::release_current();
}

std::vector<uint8_t> OpenGLContextTest::Pixel(int x, int y) {
  glFinish();
  std::vector<uint8_t> rgba(4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

int OpenGLContextTest::GetInt(uint32_t name) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

bool OpenGLContextTest::IsOn(uint32_t capability) { return glIsEnabled(capability) == GL_TRUE; }

}  // namespace scene_plugin_test
