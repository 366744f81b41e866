/*
 * Picks a GLX framebuffer configuration for a FramebufferRequest and caches its properties. choose
 * resets the object and checks for GLX 1.3. It then turns the request into a None-terminated
 * attribute list for glXChooseFBConfig and, for windows, prefers the first match whose visual has
 * the desktop depth. One error trap spans both the search and the attribute reads, so an X error
 * at any point makes choose return false.
 */
#include "platform/x11/glx_config.h"

#include <GL/glx.h>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"

namespace platform {

namespace {

// Passes for 1.3 and later, such as 1.4 or 2.0. Fails for 1.2, or when the query itself fails or
// raises an X error.
bool has_glx_1_3(const X11Display& display) {
  int major = 0;
  int minor = 0;
  X11ErrorTrap trap(display);
  if (!glXQueryVersion(display.handle(), &major, &minor) || trap.failed()) return false;
  return major > 1 || (major == 1 && minor >= 3);
}

// Reads one attribute of a chosen configuration. Errors are not checked here; the trap that choose
// holds open around these calls checks them.
int attribute(const X11Display& display, GLXFBConfig config, int name) {
  int value = 0;
  glXGetFBConfigAttrib(display.handle(), config, name, &value);
  return value;
}

}  // namespace

bool GlxConfig::choose(const FramebufferRequest& request) {
  *this = GlxConfig{};
  // The object was reset just above, so every early return leaves valid() false.
  X11Display* display = X11Display::get();
  if (display == nullptr || !has_glx_1_3(*display)) return false;

  int drawable_type = 0;
  if (request.for_window) drawable_type |= GLX_WINDOW_BIT;
  if (request.for_pbuffer) drawable_type |= GLX_PBUFFER_BIT;
  // Bit sizes are minimums, so alpha 0 accepts any alpha. X_RENDERABLE is demanded only for
  // windows, which need an X visual; pbuffer-only requests also accept configurations without one.
  const int attributes[] = {
      GLX_RENDER_TYPE, GLX_RGBA_BIT,
      GLX_DRAWABLE_TYPE, drawable_type,
      GLX_X_RENDERABLE, request.for_window ? True : static_cast<int>(GLX_DONT_CARE),
      GLX_DOUBLEBUFFER, request.double_buffer ? True : False,
      GLX_RED_SIZE, request.red_bits,
      GLX_GREEN_SIZE, request.green_bits,
      GLX_BLUE_SIZE, request.blue_bits,
      GLX_ALPHA_SIZE, request.alpha_bits,
      GLX_DEPTH_SIZE, request.depth_bits,
      GLX_STENCIL_SIZE, request.stencil_bits,
      None};

  X11ErrorTrap trap(*display);
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display->handle(), display->screen(), attributes, &count);
  if (trap.failed() || configs == nullptr || count == 0) {
    if (configs != nullptr) XFree(configs);
    return false;
  }
  // The list comes sorted best first; for windows take the first whose visual has the
  // desktop's depth, so the window needs no depth conversion by the server.
  GLXFBConfig chosen = configs[0];
  // If no visual has the desktop depth, configs[0], the best match, stays chosen.
  if (request.for_window) {
    for (int i = 0; i < count; ++i) {
      XVisualInfo* visual = glXGetVisualFromFBConfig(display->handle(), configs[i]);
      const bool desktop_depth = visual != nullptr && visual->depth == display->desktop_depth();
      if (visual != nullptr) XFree(visual);
      if (desktop_depth) {
        chosen = configs[i];
        break;
      }
    }
  }
  // Frees only the returned array; the chosen GLXFBConfig handle is kept in config_.
  XFree(configs);

  config_ = chosen;
  visual_id_ = static_cast<unsigned long>(attribute(*display, chosen, GLX_VISUAL_ID));
  double_buffered_ = attribute(*display, chosen, GLX_DOUBLEBUFFER) != 0;
  alpha_bits_ = attribute(*display, chosen, GLX_ALPHA_SIZE);
  depth_bits_ = attribute(*display, chosen, GLX_DEPTH_SIZE);
  stencil_bits_ = attribute(*display, chosen, GLX_STENCIL_SIZE);
  // The trap opened before the search also covers the attribute reads above.
  return !trap.failed();
}

}  // namespace platform
