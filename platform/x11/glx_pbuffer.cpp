/*
 * Creates and destroys GLX pbuffers for a valid GlxConfig. create asks for the exact size with
 * preserved contents, traps X errors, and then reads back the size the server gave. Each failing
 * step destroys what was made and returns null. The destructor first releases the drawable through
 * GlxContext when it is current on the calling thread.
 */
#include "platform/x11/glx_pbuffer.h"

#include <GL/glx.h>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"

namespace platform {

GlxPbuffer* GlxPbuffer::create(const GlxConfig& config, int width, int height) {
  X11Display* display = X11Display::get();
  if (display == nullptr || !config.valid() || width <= 0 || height <= 0) return nullptr;
  // With GLX_LARGEST_PBUFFER False, the server refuses a size it cannot give rather than making a
  // smaller pbuffer.
  const int attributes[] = {GLX_PBUFFER_WIDTH, width,  GLX_PBUFFER_HEIGHT,     height,
                            GLX_PRESERVED_CONTENTS, True, GLX_LARGEST_PBUFFER, False,
                            None};
  X11ErrorTrap trap(*display);
  GLXPbuffer pbuffer = glXCreatePbuffer(display->handle(), config.handle(), attributes);
  if (trap.failed() || pbuffer == None) {
    if (pbuffer != None) glXDestroyPbuffer(display->handle(), pbuffer);
    return nullptr;
  }
  unsigned int actual_width = 0;
  unsigned int actual_height = 0;
  glXQueryDrawable(display->handle(), pbuffer, GLX_WIDTH, &actual_width);
  glXQueryDrawable(display->handle(), pbuffer, GLX_HEIGHT, &actual_height);
  // Both size queries are checked together; if either failed, the pbuffer just made is destroyed.
  if (trap.failed()) {
    glXDestroyPbuffer(display->handle(), pbuffer);
    return nullptr;
  }
  auto* made = new GlxPbuffer();
  made->id_ = pbuffer;
  made->width_ = static_cast<int>(actual_width);
  made->height_ = static_cast<int>(actual_height);
  return made;
}

GlxPbuffer::~GlxPbuffer() {
  X11Display* display = X11Display::get();
  // An id of 0 means no pbuffer was made, so there is nothing to destroy.
  if (display == nullptr || id_ == 0) return;
  X11ErrorTrap trap(*display);
  // Released through GlxContext, which keeps track of the current context.
  if (glXGetCurrentDrawable() == id_) GlxContext::release_current();
  glXDestroyPbuffer(display->handle(), id_);
}

}  // namespace platform
