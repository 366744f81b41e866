#pragma once

#include <cstdint>

#include "runtime/box2.h"
#include "runtime/graphics_device.h"

class FrameBudgetInterfaceC;
class OpenGLGUIDrawInterfaceC;
class OpenGLViewportC;

namespace platform {
class GlxConfig;
class GlxContext;
struct DisplayMode;
struct WindowMessage;
}  // namespace platform

// The runtime's OpenGL graphics device: one window with its own GL context. The contexts of
// all device windows share display lists and textures with one process-wide main context,
// which lives from the first device window to the last.
class OpenGLDeviceC : public GraphicsDeviceC {
 public:
  // The private message a device window posts to itself on Esc or close; the player's loop
  // ends once it has been dispatched.
  static constexpr unsigned WM_DEVICE_QUIT = 0x806E;
  static constexpr const char* WINDOW_CLASS_NAME = "SorvanteOpenGLDevice";

  OpenGLDeviceC();
  ~OpenGLDeviceC() override;

  CoreObjectC* create() override;

  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_name() override;
  DeviceInterfaceC* query_interface(SuperClassIdC super_class) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  bool create_window(void* module_instance, platform::X11Window* parent, int control_id, int mode,
                     int width, int height, int bits_per_pixel, DocumentLinkC* link) override;
  void destroy() override;
  void flush() override;
  void activate() override;
  platform::X11Window* get_window() override;
  bool show_info_dialog() override;
  bool set_fullscreen(int width, int height, int bits_per_pixel) override;
  bool set_windowed() override;
  void clear(int flags, const ColorC& color, float depth, int stencil) override;
  void begin_frame() override;
  void end_frame() override;
  void begin_effects() override;
  void end_effects() override;
  void resize(int x, int y, int width, int height) override;
  GraphicsBufferC* create_buffer() override;
  GraphicsBufferC* set_render_target(GraphicsBufferC* buffer) override;

  // The framebuffer configuration of the window (what a pixel format is elsewhere); null
  // without a window. Off-screen buffers choose theirs alongside it.
  virtual const platform::GlxConfig* get_dc();
  // The window's GL context, with which off-screen buffers share their objects; null
  // without a window.
  virtual platform::GlxContext* get_glrc();

  int get_mode() const { return m_mode; }
  DocumentLinkC* get_document_link() const { return m_link; }
  bool display_mode_changed() const { return m_display_mode_changed != 0; }

  // Process-wide state, for callers that watch the shared context's lifetime.
  static platform::GlxContext* get_main_context();
  static int get_main_context_users();
  static int get_window_counter();

 private:
  static intptr_t window_procedure(platform::X11Window& window,
                                   const platform::WindowMessage& message, void* user);
  intptr_t handle_message(const platform::WindowMessage& message);
  // Sets up the window's context (sharing the main context); false, with the reason sent
  // to the debugger, when it cannot.
  bool create_context();
  // Tears down the context and the window, handing back the main context.
  void destroy_window();
  // The first mode of that depth (0: the desktop's) at least as large; shows the "Error!" box
  // and answers false when there is none.
  static bool find_display_mode(int width, int height, int bits_per_pixel,
                                platform::DisplayMode& mode);
  // Switches the screen to the mode; shows the "Error!" box when the server refuses.
  static bool change_display_mode(const platform::DisplayMode& mode);
  void restore_display_mode();

  platform::X11Window* m_window = nullptr;
  platform::GlxConfig* m_config = nullptr;
  platform::GlxContext* m_context = nullptr;
  bool m_holds_main_context = false;
  // What set_fullscreen() saved for set_windowed().
  bool m_saved_fullscreen = false;
  int m_saved_mode = 0;
  platform::X11Window* m_saved_parent = nullptr;
  int m_saved_rect[4] = {0, 0, 0, 0};
  Box2C m_saved_layout;
  int m_mode = 0;
  uint8_t m_display_mode_changed = 0;
  OpenGLViewportC* m_viewport = nullptr;
  OpenGLGUIDrawInterfaceC* m_gui = nullptr;
  FrameBudgetInterfaceC* m_budget = nullptr;
  DocumentLinkC* m_link = nullptr;
  GraphicsBufferC* m_render_target = nullptr;
};
