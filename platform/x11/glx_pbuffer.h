#pragma once

namespace platform {

class GlxConfig;

// A GLX 1.3 pixel buffer: an off-screen drawable. Draw into it with a context made for the
// same configuration (sharing the main context's objects through GlxContext::create).
//
// Choose a double-buffered configuration (FramebufferRequest::double_buffer = true,
// for_window = false, for_pbuffer = true): on Xvfb a single-buffered pbuffer with 8-bit alpha
// is refused with BadMatch. Drawing then goes to the back buffer, so read pixels from
// GL_BACK (the buffer that was drawn) rather than GL_FRONT_LEFT. GLX preserves a pbuffer's
// contents, so unlike its counterpart on the original platform it is never lost.
class GlxPbuffer {
 public:
  // Creates a pbuffer of about width x height; null on failure. Owned by the caller.
  static GlxPbuffer* create(const GlxConfig& config, int width, int height);
  ~GlxPbuffer();

  // The size the server actually gave.
  int width() const { return width_; }
  int height() const { return height_; }
  // The GLX drawable id.
  unsigned long id() const { return id_; }

  GlxPbuffer(const GlxPbuffer&) = delete;
  GlxPbuffer& operator=(const GlxPbuffer&) = delete;

 private:
  GlxPbuffer() = default;

  unsigned long id_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform
