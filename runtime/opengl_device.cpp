#include "runtime/opengl_device.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/system/debug_sink.h"
#include "platform/x11/display_modes.h"
#include "platform/x11/glx_config.h"
#include "platform/x11/glx_context.h"
#include "platform/gtk/message_box.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_window.h"
#include "runtime/chunk_reader.h"
#include "runtime/color.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget_interface.h"
#include "runtime/opengl_buffer.h"
#include "runtime/opengl_gui_draw_interface.h"
#include "runtime/opengl_viewport.h"

namespace {

// Process-wide, as the window class and the shared context are one for all devices.
bool g_window_class_ready = false;
int g_window_counter = 0;
platform::GlxContext* g_main_context = nullptr;
int g_main_context_users = 0;

constexpr const char* kNoModeText = "Could not find proper display settigs for fullscreen display.";
constexpr const char* kModeRefusedText = "Cannot change to requested fullscreen display mode.";

// Every device window: RGBA with 8 bits a colour channel (32 colour bits), 24 depth bits,
// 8 stencil bits, double buffered.
platform::FramebufferRequest window_framebuffer() {
  platform::FramebufferRequest request;
  request.red_bits = 8;
  request.green_bits = 8;
  request.blue_bits = 8;
  request.depth_bits = 24;
  request.stencil_bits = 8;
  request.double_buffer = true;
  request.for_window = true;
  return request;
}

std::string window_title() {
  char title[256];
  std::snprintf(title, sizeof title, "Sorvante Player %d", g_window_counter);
  return title;
}

}  // namespace

OpenGLDeviceC::OpenGLDeviceC()
    : m_viewport(new OpenGLViewportC()),
      m_gui(new OpenGLGUIDrawInterfaceC(this)),
      m_budget(new FrameBudgetInterfaceC()) {}

OpenGLDeviceC::~OpenGLDeviceC() {
  restore_display_mode();
  if (m_window != nullptr) destroy_window();
  release_object(m_viewport);
  release_object(m_gui);
  release_object(m_budget);
}

CoreObjectC* OpenGLDeviceC::create() { return new OpenGLDeviceC(); }

SuperClassIdC OpenGLDeviceC::get_super_class_id() { return SUPERCLASS_GRAPHICS_DEVICE; }

ClassIdC OpenGLDeviceC::get_class_id() { return CLASS_OPENGL_DEVICE; }

const char* OpenGLDeviceC::get_name() { return "OpenGL Device Driver"; }

DeviceInterfaceC* OpenGLDeviceC::query_interface(SuperClassIdC super_class) {
  if (super_class == SUPERCLASS_VIEWPORT) {
    if (m_render_target != nullptr) return m_render_target->query_interface(SUPERCLASS_VIEWPORT);
    return m_viewport;
  }
  if (super_class == SUPERCLASS_GUI_DRAW_INTERFACE) return m_gui;
  if (super_class == SUPERCLASS_FRAME_BUDGET) return m_budget;
  return nullptr;
}

// The device keeps no settings in documents: its chunk holds only the class id and name,
// which the document loader reads.
int OpenGLDeviceC::save(ChunkWriterC*) { return IO_OK; }

int OpenGLDeviceC::load(ChunkReaderC*) { return IO_OK; }

platform::GlxContext* OpenGLDeviceC::get_main_context() { return g_main_context; }

int OpenGLDeviceC::get_main_context_users() { return g_main_context_users; }

int OpenGLDeviceC::get_window_counter() { return g_window_counter; }

const platform::GlxConfig* OpenGLDeviceC::get_dc() { return m_window != nullptr ? m_config : nullptr; }

platform::GlxContext* OpenGLDeviceC::get_glrc() { return m_window != nullptr ? m_context : nullptr; }

platform::X11Window* OpenGLDeviceC::get_window() { return m_window; }

bool OpenGLDeviceC::create_window(void*, platform::X11Window*, int, int mode, int width, int height,
                                  int bits_per_pixel, DocumentLinkC* link) {
  if (!g_window_class_ready) {
    // X has no window classes to register; the class name goes into each window's WM_CLASS.
    g_window_class_ready = true;
    platform::debug_output("class ok\n");
  }
  // A second window on the same device would orphan the first one's context.
  if (m_window != nullptr) destroy();

  const int previous_mode = m_mode;
  if (mode == MODE_CHILD || mode == MODE_CHILD_ALT) {
    // Child windows live inside an editor's window; this platform layer has no parent
    // windows to embed them in.
    platform::debug_output("child device windows are not available\n");
    return false;
  }
  if (mode == MODE_FRAMED || mode == MODE_FULLSCREEN) {
    const bool fullscreen = mode == MODE_FULLSCREEN;
    // The mode is looked for before the window is made, so a request beyond every mode
    // never allocates a surface of that size; it is switched to once the context stands.
    platform::DisplayMode display_mode;
    if (fullscreen && !find_display_mode(width, height, bits_per_pixel, display_mode)) return false;
    m_config = new platform::GlxConfig();
    if (!m_config->choose(window_framebuffer())) {
      platform::debug_output("set pixel format failed.");
      delete m_config;
      m_config = nullptr;
      return false;
    }
    const std::string title = window_title();
    platform::WindowRequest request;
    request.class_name = WINDOW_CLASS_NAME;
    request.title = title.c_str();
    request.x = 0;
    request.y = 0;
    request.width = width;
    request.height = height;
    request.fullscreen = fullscreen;
    request.visible = false;  // shown once its context is set up
    request.config = m_config;
    request.procedure = &OpenGLDeviceC::window_procedure;
    request.user = this;
    m_window = platform::X11Window::create(request);
    if (m_window == nullptr) {
      delete m_config;
      m_config = nullptr;
      return false;
    }
    m_mode = mode;
    if (!create_context()) {
      destroy_window();
      m_mode = previous_mode;
      return false;
    }
    if (!fullscreen) {
      m_window->show();
      resize(0, 0, width, height);
    } else {
      if (!change_display_mode(display_mode)) {
        destroy_window();
        m_mode = previous_mode;
        return false;
      }
      // Shown "maximised": the window covers the whole screen in its new mode.
      m_window->move_resize(0, 0, display_mode.width, display_mode.height);
      m_window->show();
      m_viewport->set_dimension(0, 0, display_mode.width, display_mode.height);
      resize(0, 0, width, height);
      m_display_mode_changed = 1;
    }
  }
  ++g_window_counter;
  m_mode = mode;
  m_link = link;
  return true;
}

bool OpenGLDeviceC::create_context() {
  if (g_main_context == nullptr) {
    g_main_context = platform::GlxContext::create(*m_config, nullptr);
    if (g_main_context == nullptr) {
      platform::debug_output("m_rMainGLRC wglCreateContext failed.");
      return false;
    }
  }
  // GLX fixes sharing when a context is made, so the window's context is created sharing
  // the main one's lists and textures.
  m_context = platform::GlxContext::create(*m_config, g_main_context);
  if (m_context == nullptr) {
    platform::debug_output("wglCreateContext failed.");
    return false;
  }
  ++g_main_context_users;
  m_holds_main_context = true;
  platform::GlxContext::release_current();
  if (!m_context->make_current(*m_window)) {
    platform::debug_output("wglMakeCurrent failed");
    return false;
  }
  platform::debug_output("Device Create\n");
  return true;
}

void OpenGLDeviceC::destroy_window() {
  platform::GlxContext::release_current();
  delete m_context;
  m_context = nullptr;
  // Only a window that took a share of the main context gives one back: a window whose set-up
  // failed before that must not end the context other windows still draw with.
  if (m_holds_main_context) {
    --g_main_context_users;
    m_holds_main_context = false;
  }
  if (g_main_context != nullptr && g_main_context_users <= 0) {
    delete g_main_context;
    g_main_context = nullptr;
    g_main_context_users = 0;
  }
  delete m_window;
  m_window = nullptr;
  delete m_config;
  m_config = nullptr;
  platform::debug_output("Device Destroy\n");
}

bool OpenGLDeviceC::find_display_mode(int width, int height, int bits_per_pixel,
                                      platform::DisplayMode& mode) {
  if (bits_per_pixel == 0) bits_per_pixel = platform::desktop_bits_per_pixel();
  // Every mode is a candidate, the first one listed included; the list is smallest first,
  // so the first fit is the smallest mode that holds the picture.
  for (const platform::DisplayMode& candidate : platform::list_display_modes()) {
    if (candidate.bits_per_pixel == bits_per_pixel && candidate.width >= width &&
        candidate.height >= height) {
      mode = candidate;
      return true;
    }
  }
  platform::message_box("Error!", kNoModeText, platform::MessageBoxIcon::none);
  return false;
}

bool OpenGLDeviceC::change_display_mode(const platform::DisplayMode& mode) {
  if (platform::change_display_mode(mode)) return true;
  platform::message_box("Error!", kModeRefusedText, platform::MessageBoxIcon::none);
  return false;
}

void OpenGLDeviceC::restore_display_mode() {
  if (m_display_mode_changed == 0) return;
  platform::restore_display_mode();
  m_display_mode_changed = 0;
}

intptr_t OpenGLDeviceC::window_procedure(platform::X11Window&, const platform::WindowMessage& message,
                                         void* user) {
  return static_cast<OpenGLDeviceC*>(user)->handle_message(message);
}

intptr_t OpenGLDeviceC::handle_message(const platform::WindowMessage& message) {
  switch (message.message) {
    case platform::WM_SIZE:
      if (m_mode != MODE_CHILD) {
        resize(0, 0, static_cast<int>(message.lparam & 0xFFFF),
               static_cast<int>((message.lparam >> 16) & 0xFFFF));
      }
      return 0;
    case platform::WM_PAINT:
      return 0;
    case platform::WM_CHAR:
      if (message.wparam != 27) return 0;
      [[fallthrough]];
    case platform::WM_CLOSE:
      if (m_mode != MODE_CHILD && m_window != nullptr) {
        platform::post_message(*m_window, WM_DEVICE_QUIT, 0, 0);
      }
      return 0;
    default:
      return 0;
  }
}

void OpenGLDeviceC::destroy() {
  restore_display_mode();
  if (m_window != nullptr) destroy_window();
}

void OpenGLDeviceC::flush() {
  if (m_render_target != nullptr) {
    m_render_target->flush();
    return;
  }
  if (m_window != nullptr) platform::GlxContext::swap_buffers(*m_window);
}

void OpenGLDeviceC::activate() {
  if (m_window == nullptr || m_context == nullptr) return;
  m_context->make_current(*m_window);
  glViewport(0, 0, m_viewport->get_width(), m_viewport->get_height());
  m_viewport->activate();
}

bool OpenGLDeviceC::show_info_dialog() {
  if (m_window == nullptr || m_context == nullptr || !m_context->make_current(*m_window)) return false;
  auto text_of = [](GLenum name) {
    const GLubyte* text = glGetString(name);
    return std::string(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  };
  std::string extensions = text_of(GL_EXTENSIONS);
  for (char& c : extensions) {
    if (c == ' ') c = '\n';
  }
  const std::string text = "VENDOR:\n" + text_of(GL_VENDOR) + "\n\nRENDERER:\n" + text_of(GL_RENDERER) +
                           "\n\nVERSION:\n" + text_of(GL_VERSION) + "\n\nEXTENSIONS:\n" + extensions;
  return platform::message_box(get_name(), text.c_str(), platform::MessageBoxIcon::information,
                               platform::MessageBoxButtons::ok_cancel) == platform::MessageBoxResult::ok;
}

bool OpenGLDeviceC::set_fullscreen(int width, int height, int bits_per_pixel) {
  if (m_window == nullptr) return false;
  platform::DisplayMode display_mode;
  if (!find_display_mode(width, height, bits_per_pixel, display_mode) ||
      !change_display_mode(display_mode)) {
    return false;
  }
  const int mode_width = display_mode.width;
  const int mode_height = display_mode.height;
  m_display_mode_changed = 1;
  m_saved_layout = m_viewport->get_layout();
  m_saved_mode = m_mode;
  m_saved_fullscreen = m_window->fullscreen();
  m_saved_parent = nullptr;
  m_saved_rect[0] = 0;
  m_saved_rect[1] = 0;
  m_saved_rect[2] = m_window->width();
  m_saved_rect[3] = m_window->height();
  m_mode = MODE_FULLSCREEN;
  m_window->set_fullscreen(true);
  m_window->show();
  m_window->move_resize(0, 0, mode_width, mode_height);
  resize(0, 0, mode_width, mode_height);
  return true;
}

bool OpenGLDeviceC::set_windowed() {
  if (m_window == nullptr) return false;
  restore_display_mode();
  m_mode = m_saved_mode;
  m_window->set_fullscreen(m_saved_fullscreen);
  // Without parent windows the window goes back to the rectangle it had before.
  const int* rect = m_saved_rect;
  m_window->move_resize(rect[0], rect[1], rect[2], rect[3]);
  m_viewport->set_dimension(rect[0], rect[1], rect[2], rect[3]);
  m_viewport->set_layout(m_saved_layout);
  m_window->show();
  resize(rect[0], rect[1], rect[2], rect[3]);
  return true;
}

void OpenGLDeviceC::clear(int flags, const ColorC& color, float depth, int stencil) {
  GLbitfield mask = 0;
  if ((flags & CLEAR_COLOR) != 0) {
    glClearColor(color.r, color.g, color.b, color.a);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if ((flags & CLEAR_DEPTH) != 0) {
    glClearDepth(depth);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if ((flags & CLEAR_STENCIL) != 0) {
    glClearStencil(stencil);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // glClear obeys the scissor; the whole surface is cleared, and weighed by its pixels.
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  glDisable(GL_SCISSOR_TEST);
  if (mask != 0 && FillRunC::fits_alone(FillWeigherC::clear())) glClear(mask);
  if (scissor) glEnable(GL_SCISSOR_TEST);
}

void OpenGLDeviceC::begin_frame() {}

void OpenGLDeviceC::end_frame() {}

void OpenGLDeviceC::begin_effects() {
  glDepthMask(GL_TRUE);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void OpenGLDeviceC::end_effects() {
  glDepthMask(GL_FALSE);
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void OpenGLDeviceC::resize(int x, int y, int width, int height) {
  if (m_mode == MODE_CHILD) {
    if (m_window != nullptr) m_window->move_resize(x, y, width, height);
    // The layout keeps its scale and centre as the window grows or shrinks.
    const Vector2C growth = m_viewport->client_to_layout_delta(
        Vector2C(static_cast<float>((width - m_viewport->get_width()) / 2),
                 static_cast<float>((height - m_viewport->get_height()) / 2)));
    const Box2C& layout = m_viewport->get_layout();
    m_viewport->set_layout(Box2C(Vector2C(layout.min.x - growth.x, layout.min.y - growth.y),
                                 Vector2C(layout.max.x + growth.x, layout.max.y + growth.y)));
  } else {
    // Fit the frame (which starts at the origin) into the pixels, centred with bars on the
    // longer side. A frame or window without extent has no ratio to fit; the layout stays.
    const Box2C& frame = m_viewport->get_frame();
    const double fw = std::fabs(static_cast<double>(frame.max.x) - frame.min.x);
    const double fh = std::fabs(static_cast<double>(frame.max.y) - frame.min.y);
    if (fw > 0.0 && fh > 0.0 && std::isfinite(fw) && std::isfinite(fh) && width > 0 && height > 0) {
      double lw = fw;
      double lh = fh;
      if (width / fw >= height / fh) {
        lw = fh * width / height;
      } else {
        lh = fw * height / width;
      }
      const double ax = (lw - fw) / 2.0;
      const double ay = (lh - fh) / 2.0;
      m_viewport->set_layout(Box2C(Vector2C(static_cast<float>(-ax), static_cast<float>(-ay)),
                                   Vector2C(static_cast<float>(lw - ax), static_cast<float>(lh - ay))));
    }
  }
  // Only into this device's own context: a resize that arrives while an off-screen buffer
  // or another window is current must not move their viewport.
  if (m_context != nullptr && m_context->is_current()) glViewport(0, 0, width, height);
  m_viewport->set_dimension(x, y, width, height);
}

GraphicsBufferC* OpenGLDeviceC::create_buffer() { return new OpenGLBufferC(this); }

GraphicsBufferC* OpenGLDeviceC::set_render_target(GraphicsBufferC* buffer) {
  if (buffer == nullptr) {
    m_render_target = nullptr;
    activate();
    return nullptr;
  }
  GraphicsBufferC* previous = m_render_target;
  m_render_target = buffer;
  buffer->activate();
  return previous;
}
