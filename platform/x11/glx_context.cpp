#include "platform/x11/glx_context.h"

#include <GL/glx.h>

#include <atomic>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_pbuffer.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_window.h"

namespace platform {

namespace {

// The last number given to a context; the first is 1.
std::atomic<uint64_t> g_last_id{0};
// The number of the context this thread made current here.
thread_local uint64_t t_current_id = 0;

}  // namespace

GlxContext* GlxContext::create(const GlxConfig& config, const GlxContext* share) {
  X11Display* display = X11Display::get();
  if (display == nullptr || !config.valid()) return nullptr;
  X11ErrorTrap trap(*display);
  GLXContext context =
      glXCreateNewContext(display->handle(), config.handle(), GLX_RGBA_TYPE,
                          share != nullptr ? share->context_ : nullptr, True);
  // A refused share list shows up as BadMatch or BadContext only after the sync.
  if (trap.failed() || context == nullptr) {
    if (context != nullptr) glXDestroyContext(display->handle(), context);
    return nullptr;
  }
  auto* made = new GlxContext();
  made->context_ = context;
  made->id_ = ++g_last_id;
  return made;
}

GlxContext::~GlxContext() {
  X11Display* display = X11Display::get();
  if (display == nullptr || context_ == nullptr) return;
  X11ErrorTrap trap(*display);
  if (glXGetCurrentContext() == context_) {
    glXMakeContextCurrent(display->handle(), None, None, nullptr);
    t_current_id = 0;
  }
  glXDestroyContext(display->handle(), context_);
}

bool GlxContext::make_current_on(unsigned long drawable) {
  X11Display* display = X11Display::get();
  if (display == nullptr || context_ == nullptr) return false;
  // Asked once a frame: skip the server round trip when nothing changes.
  if (glXGetCurrentContext() == context_ && glXGetCurrentDrawable() == drawable &&
      glXGetCurrentReadDrawable() == drawable) {
    t_current_id = id_;
    return true;
  }
  X11ErrorTrap trap(*display);
  const Bool made = glXMakeContextCurrent(display->handle(), drawable, drawable, context_);
  // A call that fails leaves the context that was current before.
  if (made) t_current_id = id_;
  return made && !trap.failed();
}

bool GlxContext::make_current(const X11Window& window) { return make_current_on(window.id()); }

bool GlxContext::make_current(const GlxPbuffer& pbuffer) { return make_current_on(pbuffer.id()); }

bool GlxContext::release_current() {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  if (glXGetCurrentContext() == nullptr) {
    t_current_id = 0;
    return true;
  }
  X11ErrorTrap trap(*display);
  const Bool released = glXMakeContextCurrent(display->handle(), None, None, nullptr);
  if (released) t_current_id = 0;
  return released && !trap.failed();
}

bool GlxContext::is_current() const { return context_ != nullptr && glXGetCurrentContext() == context_; }

uint64_t GlxContext::current_id() { return t_current_id; }

bool GlxContext::swap_buffers(const X11Window& window) {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  X11ErrorTrap trap(*display);
  glXSwapBuffers(display->handle(), window.id());
  return !trap.failed();
}

}  // namespace platform
