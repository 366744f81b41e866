#pragma once

#include <cstdint>

// Declared by GLX as `typedef struct __GLXcontextRec* GLXContext`.
struct __GLXcontextRec;

namespace platform {

class GlxConfig;
class GlxPbuffer;
class X11Window;

// An OpenGL (compatibility) context. Contexts made with a share context share its display
// lists and textures from the start, as GLX fixes sharing at creation.
class GlxContext {
 public:
  // Creates a direct context for drawables of `config`; `share` may be null. Null on
  // failure (the X error is trapped). Owned by the caller.
  static GlxContext* create(const GlxConfig& config, const GlxContext* share);
  // Deletes the context; when it is current, no context is current afterwards.
  ~GlxContext();

  // Make this context current on the calling thread, drawing to and reading from the
  // window or the pbuffer. Cheap when it already is.
  bool make_current(const X11Window& window);
  bool make_current(const GlxPbuffer& pbuffer);
  // Leaves the calling thread without a current context.
  static bool release_current();
  bool is_current() const;
  // The number of the context made current on the calling thread, 0 for none, kept as
  // contexts are made current and released here, so that asking costs no call to the window
  // system: each context has its own, never given to another. What is fixed for a context is
  // read again only when this changes.
  static uint64_t current_id();

  // Shows the back buffer of a double-buffered window. Read pixels back before this: the
  // back buffer is undefined afterwards, and on Xvfb the front buffer reads black.
  static bool swap_buffers(const X11Window& window);

  __GLXcontextRec* handle() const { return context_; }

  GlxContext(const GlxContext&) = delete;
  GlxContext& operator=(const GlxContext&) = delete;

 private:
  GlxContext() = default;
  bool make_current_on(unsigned long drawable);

  __GLXcontextRec* context_ = nullptr;
  uint64_t id_ = 0;
};

}  // namespace platform
