#pragma once

// A small off-screen OpenGL context for drawing tests and benchmarks: a pbuffer with a context
// of its own, current on the calling thread. The test asks for its X server first
// (tests/platform/display_required.h), then:
//   ASSERT_TRUE(context_.make(16, 16, 8)) << context_.failure();

#include <memory>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/glx_pbuffer.h"

namespace gl_test {

class OffscreenContext {
 public:
  // Makes a pbuffer of width x height pixels, RGB of 8 bits, at least `alpha_bits` of alpha,
  // depth and stencil, double buffered (a single-buffered pbuffer with 8-bit alpha is refused
  // on Xvfb, and drawing goes to the back buffer), and makes a context of its own current on
  // it. False when a step fails; failure() says which.
  bool make(int width, int height, int alpha_bits) {
    platform::FramebufferRequest request;
    request.alpha_bits = alpha_bits;
    request.double_buffer = true;
    request.for_window = false;
    request.for_pbuffer = true;
    if (!config_.choose(request)) return failed("no pbuffer configuration matches");
    pbuffer_.reset(platform::GlxPbuffer::create(config_, width, height));
    if (!pbuffer_) return failed("the pbuffer was refused");
    context_.reset(platform::GlxContext::create(config_, nullptr));
    if (!context_) return failed("the context was refused");
    if (!context_->make_current(*pbuffer_)) {
      context_.reset();
      return failed("the context could not be made current");
    }
    failure_ = "";
    return true;
  }

  // Whether make succeeded: a context is current on the pbuffer.
  bool made() const { return context_ != nullptr; }
  // What make failed at; empty after it succeeded.
  const char* failure() const { return failure_; }

 private:
  bool failed(const char* what) {
    failure_ = what;
    return false;
  }

  platform::GlxConfig config_;
  std::unique_ptr<platform::GlxPbuffer> pbuffer_;
  std::unique_ptr<platform::GlxContext> context_;
  const char* failure_ = "make was not called";
};

}  // namespace gl_test
