/*
 * Checks at start-up that the OpenGL driver offers version 1.3 and the two ARB program extensions.
 * A hidden window with its own GLX context is built through the globals below, in this order:
 * display, framebuffer config, window, context, then making it current. Each failing step shows
 * its "ERROR" box and tears down whatever was already made. With the context current, the entry
 * points are loaded and the version and extension strings are read. Success destroys the window
 * again, and failure ends the process through fatal_error.
 */
#include "player/caps_test.h"

#include <GL/glew.h>

#include <cstdlib>

#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/gtk/message_box.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_window.h"
#include "player/fatal_error.h"
#include "runtime/gl_entry_points.h"
#include "runtime/gl_extension_list.h"

namespace {

constexpr const char* kCapsMessage =
    "This demo requires OpenGL 1.3 or higer and ARB_vertex_program + ARB_fragment_program "
    "extensions. These capabilities are not supported by your hardware or software. Some "
    "effects can be incorrect.\nTip: upgrade to the latest graphics card drivers or download "
    "avi version of the demo.";

// The window request and the context are both made from this config, so it must stay alive while
// either exists.
platform::GlxConfig g_caps_config;
platform::X11Window* g_caps_window = nullptr;
platform::GlxContext* g_caps_context = nullptr;

// Closing the test window would end its (never run) message loop; nothing else to do.
std::intptr_t caps_test_wnd_proc(platform::X11Window&, const platform::WindowMessage&, void*) {
  return 0;
}

// Tears down any partial window or context first, so both globals are null again; it always
// returns false so a caller can return it directly.
bool setup_error(const char* text) {
  destroy_caps_test_window();
  platform::message_box("ERROR", text, platform::MessageBoxIcon::warning);
  return false;
}

void shutdown_error(const char* text) {
  platform::message_box("SHUTDOWN ERROR", text, platform::MessageBoxIcon::information);
}

}  // namespace

// Example: "2.1 Mesa" gives major 2, which beats 1, so it is true for 1.3; "1.2.1" gives 1 and 2,
// so it is false; text with no leading number gives false.
bool version_at_least(const char* version, int major, int minor) {
  if (version == nullptr) return false;
  char* end = nullptr;
  const long have_major = std::strtol(version, &end, 10);
  if (end == version) return false;
  long have_minor = 0;
  if (*end == '.') have_minor = std::strtol(end + 1, nullptr, 10);
  return have_major > major || (have_major == major && have_minor >= minor);
}

bool create_caps_test_window(int width, int height, const char* title, int colour_bits) {
  // There are no window classes to register on X: the first step cannot fail here.
  if (platform::X11Display::get() == nullptr) {
    platform::message_box("ERROR", "Window Creation Error.", platform::MessageBoxIcon::warning);
    return false;
  }
  platform::FramebufferRequest request;
  // 32 colour bits asks for 8 bits per channel, and anything below 24 asks for 5.
  request.red_bits = request.green_bits = request.blue_bits = colour_bits >= 24 ? 8 : 5;
  request.alpha_bits = 8;
  request.depth_bits = 16;
  request.stencil_bits = 8;
  request.double_buffer = true;
  // X needs the visual before the window exists, so the format is chosen first.
  if (!g_caps_config.choose(request)) return setup_error("Can't Find A Suitable PixelFormat.");
  platform::WindowRequest window;
  window.class_name = "OpenGL";
  window.title = title;
  window.width = width;
  window.height = height;
  window.visible = false;
  window.config = &g_caps_config;
  window.procedure = caps_test_wnd_proc;
  g_caps_window = platform::X11Window::create(window);
  if (g_caps_window == nullptr) return setup_error("Window Creation Error.");
  g_caps_context = platform::GlxContext::create(g_caps_config, nullptr);
  if (g_caps_context == nullptr) return setup_error("Can't Create A GL Rendering Context.");
  if (!g_caps_context->make_current(*g_caps_window)) {
    return setup_error("Can't Activate The GL Rendering Context.");
  }
  return true;
}

void destroy_caps_test_window() {
  if (g_caps_context != nullptr) {
    // A context that is not current is deleted without a release call.
    if (g_caps_context->is_current() && !platform::GlxContext::release_current()) {
      shutdown_error("Release Of DC And RC Failed.");
    }
    delete g_caps_context;
    g_caps_context = nullptr;
  }
  if (g_caps_window != nullptr) {
    delete g_caps_window;
    g_caps_window = nullptr;
  }
}

void test_caps() {
  if (!create_caps_test_window(640, 480, "Test Caps", 32)) return;
  // GLEW needs the current context made above.
  const bool glew_ready = load_gl_entry_points();
  // Without GLEW, the version is parsed from the driver's own version text instead.
  const bool version_ok =
      glew_ready ? GLEW_VERSION_1_3 != 0
                 : version_at_least(reinterpret_cast<const char*>(glGetString(GL_VERSION)), 1, 3);
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  const bool ok = version_ok && is_gl_extension_listed(extensions, "GL_ARB_vertex_program") &&
                  is_gl_extension_listed(extensions, "GL_ARB_fragment_program");
  if (ok) {
    destroy_caps_test_window();
    return;
  }
  // The window is left as it is, since the process ends here.
  fatal_error(kCapsMessage, 0);
}
