/*
 * Exercises the GLX layer against a live X server, and skips when none answers. The fixture
 * chooses a framebuffer config for the device window's request, opens a 64 x 48 window on that
 * config and makes an unshared context for it. Each test then makes contexts current on the window
 * or on pbuffers, clears or draws, and reads pixels back. TearDown releases whatever context is
 * current, so the next test starts with none. Two standalone tests check that X11ErrorTrap records
 * a server error, including one raised inside a nested trap.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/glx_pbuffer.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_window.h"
#include "tests/platform/display_required.h"

// Last: Xlib defines macros (None, Bool) that clash with names in gtest.
#include <X11/Xlib.h>

namespace {

using platform::FramebufferRequest;
using platform::GlxConfig;
using platform::GlxContext;
using platform::GlxPbuffer;
using platform::X11Window;

// The device window's request: 32-bit RGBA, double buffer, 24-bit depth, 8-bit stencil.
FramebufferRequest window_request() {
  FramebufferRequest request;
  request.alpha_bits = 8;
  request.depth_bits = 24;
  request.stencil_bits = 8;
  return request;
}

// A request for pbuffers only. Double buffered: a single-buffered pbuffer with 8-bit alpha is
// refused on Xvfb.
FramebufferRequest pbuffer_request() {
  FramebufferRequest request;
  request.double_buffer = true;
  request.for_window = false;
  request.for_pbuffer = true;
  return request;
}

// Reads RGBA bytes from `buffer` of the current context, bottom row first. Pack alignment 1 keeps
// rows unpadded, so width x height x 4 bytes hold them exactly, and the vector starts zeroed.
std::vector<unsigned char> read_rgba(GLenum buffer, int x, int y, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  glReadBuffer(buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

class GlxTest : public ::testing::Test {
 protected:
  // The config is chosen first because the window request points at it. GTEST_SKIP and each ASSERT
  // return from SetUp, and gtest then skips or fails the test without running its body.
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    ASSERT_TRUE(config_.choose(window_request()));
    platform::WindowRequest request;
    request.class_name = "SorvanteOpenGLDevice";
    request.title = "glx test";
    request.width = 64;
    request.height = 48;
    request.config = &config_;
    window_.reset(X11Window::create(request));
    ASSERT_NE(window_, nullptr);
    context_.reset(GlxContext::create(config_, nullptr));
    ASSERT_NE(context_, nullptr);
  }
  void TearDown() override { GlxContext::release_current(); }

  // Members are destroyed in reverse order: the context goes before the window, and the config,
  // which the window request pointed at, outlives both.
  GlxConfig config_;
  std::unique_ptr<X11Window> window_;
  std::unique_ptr<GlxContext> context_;
};

TEST_F(GlxTest, ConfigMeetsTheRequest) {
  EXPECT_TRUE(config_.double_buffered());
  EXPECT_GE(config_.alpha_bits(), 8);
  EXPECT_GE(config_.depth_bits(), 24);
  EXPECT_GE(config_.stencil_bits(), 8);
  EXPECT_NE(config_.visual_id(), 0u);
}

TEST_F(GlxTest, ClearReadsBackFromTheBackBufferBeforeTheSwap) {
  ASSERT_TRUE(context_->make_current(*window_));
  EXPECT_TRUE(context_->is_current());
  glViewport(0, 0, 64, 48);
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  const auto pixels = read_rgba(GL_BACK, 10, 10, 1, 1);
  EXPECT_EQ(pixels[0], 255);
  // 0.5 scales to 127.5 in an 8-bit channel, which may round either way, hence the tolerance of 1.
  EXPECT_NEAR(pixels[1], 128, 1);
  EXPECT_EQ(pixels[2], 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_TRUE(GlxContext::swap_buffers(*window_));
  // Current already: asking again is answered without going to the server.
  EXPECT_TRUE(context_->make_current(*window_));
}

TEST_F(GlxTest, ShareContextGivenAtCreationSeesTextures) {
  ASSERT_TRUE(context_->make_current(*window_));
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  const unsigned char texel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  // Finishes the upload before other contexts look the texture name up.
  glFinish();

  std::unique_ptr<GlxContext> shared(GlxContext::create(config_, context_.get()));
  std::unique_ptr<GlxContext> alone(GlxContext::create(config_, nullptr));
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(alone, nullptr);
  // The texture name answers glIsTexture only in the context created with context_ as its share
  // context. The unshared context has no such object.
  ASSERT_TRUE(shared->make_current(*window_));
  EXPECT_TRUE(glIsTexture(texture));
  ASSERT_TRUE(alone->make_current(*window_));
  EXPECT_FALSE(glIsTexture(texture));
  // Releasing leaves no context current, so `shared` no longer reports being current.
  ASSERT_TRUE(GlxContext::release_current());
  EXPECT_FALSE(shared->is_current());
}

TEST_F(GlxTest, TheCurrentContextHasANumberOfItsOwnUntilItIsReleased) {
  ASSERT_TRUE(GlxContext::release_current());
  // current_id is 0 while no context is current. Each context has its own nonzero number while it
  // is current.
  EXPECT_EQ(GlxContext::current_id(), 0u);
  std::unique_ptr<GlxContext> other(GlxContext::create(config_, nullptr));
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(context_->make_current(*window_));
  const uint64_t first = GlxContext::current_id();
  EXPECT_NE(first, 0u);
  ASSERT_TRUE(other->make_current(*window_));
  const uint64_t second = GlxContext::current_id();
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  // Made current again while it already is, and back to the first: each keeps its number.
  ASSERT_TRUE(other->make_current(*window_));
  EXPECT_EQ(GlxContext::current_id(), second);
  ASSERT_TRUE(context_->make_current(*window_));
  EXPECT_EQ(GlxContext::current_id(), first);
  // Deleted while current, it leaves none current; a context made after it has a new number.
  context_.reset();
  EXPECT_EQ(GlxContext::current_id(), 0u);
  context_.reset(GlxContext::create(config_, nullptr));
  ASSERT_NE(context_, nullptr);
  ASSERT_TRUE(context_->make_current(*window_));
  const uint64_t third = GlxContext::current_id();
  EXPECT_NE(third, 0u);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  ASSERT_TRUE(GlxContext::release_current());
  EXPECT_EQ(GlxContext::current_id(), 0u);

  // A pbuffer deleted while its context is current on it leaves none current either.
  GlxConfig pbuffer_config;
  ASSERT_TRUE(pbuffer_config.choose(pbuffer_request()));
  std::unique_ptr<GlxPbuffer> pbuffer(GlxPbuffer::create(pbuffer_config, 16, 16));
  ASSERT_NE(pbuffer, nullptr);
  std::unique_ptr<GlxContext> pbuffer_context(GlxContext::create(pbuffer_config, nullptr));
  ASSERT_NE(pbuffer_context, nullptr);
  ASSERT_TRUE(pbuffer_context->make_current(*pbuffer));
  EXPECT_NE(GlxContext::current_id(), 0u);
  pbuffer.reset();
  EXPECT_FALSE(pbuffer_context->is_current());
  EXPECT_EQ(GlxContext::current_id(), 0u);
}

TEST_F(GlxTest, PbufferRendersAndReadsBackWithSharedObjects) {
  FramebufferRequest request = pbuffer_request();
  request.alpha_bits = 8;
  // Asks for depth and stencil of at least one bit each, on top of the double-buffered,
  // pbuffer-only request with 8-bit alpha.
  request.depth_bits = 1;
  request.stencil_bits = 1;
  GlxConfig pbuffer_config;
  ASSERT_TRUE(pbuffer_config.choose(request));
  std::unique_ptr<GlxPbuffer> pbuffer(GlxPbuffer::create(pbuffer_config, 300, 200));
  ASSERT_NE(pbuffer, nullptr);
  EXPECT_EQ(pbuffer->width(), 300);
  EXPECT_EQ(pbuffer->height(), 200);

  // A display list made in the window's context draws in the pbuffer's shared context.
  ASSERT_TRUE(context_->make_current(*window_));
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glColor3f(0.0f, 0.0f, 1.0f);
  glRectf(-1.0f, -1.0f, 0.0f, 1.0f);  // the left half
  glEndList();

  std::unique_ptr<GlxContext> pbuffer_context(GlxContext::create(pbuffer_config, context_.get()));
  ASSERT_NE(pbuffer_context, nullptr);
  ASSERT_TRUE(pbuffer_context->make_current(*pbuffer));
  glViewport(0, 0, 300, 200);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glCallList(list);
  glFinish();
  // With identity matrices the rectangle spans x from -1 to 0 of the 300-pixel viewport, which is
  // pixels 0 to 149. So x = 50 is blue from the list, and x = 250 keeps the green clear colour.
  const auto left = read_rgba(GL_BACK, 50, 100, 1, 1);
  const auto right = read_rgba(GL_BACK, 250, 100, 1, 1);
  EXPECT_EQ(left[2], 255);
  EXPECT_EQ(left[1], 0);
  EXPECT_EQ(right[1], 255);
  EXPECT_EQ(right[2], 0);

  // And back to the window.
  ASSERT_TRUE(context_->make_current(*window_));
  EXPECT_TRUE(context_->is_current());
}

TEST(X11ErrorTrap, TurnsAnXErrorIntoAFailure) {
  platform::X11Display* display = platform::X11Display::get();
  if (gl_test::no_display(display)) GTEST_SKIP() << "no X server";
  {
    platform::X11ErrorTrap trap(*display);
    // A window id that no client created makes the server answer with BadWindow, which the trap
    // records as its error code.
    XMapWindow(display->handle(), 0x7FFFFFF);  // no such window: BadWindow
    EXPECT_TRUE(trap.failed());
    EXPECT_EQ(trap.error_code(), BadWindow);
  }
  // A trap opened after the first one is gone starts clean: the earlier BadWindow does not carry
  // over, and a sync with no bad request leaves it unfailed.
  platform::X11ErrorTrap clean(*display);
  XSync(display->handle(), False);
  EXPECT_FALSE(clean.failed());
}

TEST(X11ErrorTrap, AnInnerErrorAlsoFailsTheOuterTrap) {
  platform::X11Display* display = platform::X11Display::get();
  if (gl_test::no_display(display)) GTEST_SKIP() << "no X server";
  platform::X11ErrorTrap outer(*display);
  {
    // An error caught by the inner trap also marks the outer one failed, which is checked after
    // the inner trap closes.
    platform::X11ErrorTrap inner(*display);
    XMapWindow(display->handle(), 0x7FFFFFF);
    EXPECT_TRUE(inner.failed());
  }
  EXPECT_TRUE(outer.failed());
}

}  // namespace
