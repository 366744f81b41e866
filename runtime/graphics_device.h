#pragma once

#include "runtime/device_interface.h"

class DocumentLinkC;
class GraphicsBufferC;
struct ColorC;

namespace platform {
class X11Window;
}

// A graphics device driver: owns a window with its drawing context and hands out its
// viewport, GUI drawing interface and off-screen buffers. The operation order is part of the
// plug-in interface.
class GraphicsDeviceC : public DeviceInterfaceC {
 public:
  // Window modes of create_window().
  static constexpr int MODE_CHILD = 1;
  static constexpr int MODE_FRAMED = 2;
  static constexpr int MODE_FULLSCREEN = 3;
  static constexpr int MODE_CHILD_ALT = 4;
  // Flags of clear().
  static constexpr int CLEAR_COLOR = 1;
  static constexpr int CLEAR_DEPTH = 2;
  static constexpr int CLEAR_STENCIL = 4;

  ~GraphicsDeviceC() override = default;

  bool is_device_driver() override;

  // Creates the device's window: modes 1 and 4 a child of parent, 2 framed, 3 fullscreen.
  // bits_per_pixel 0 means the desktop's depth. The link is kept, not owned.
  virtual bool create_window(void* module_instance, platform::X11Window* parent, int control_id,
                             int mode, int width, int height, int bits_per_pixel,
                             DocumentLinkC* link) = 0;
  // Destroys the window and restores the display mode.
  virtual void destroy() = 0;
  // Presents the frame, or finishes the bound off-screen buffer.
  virtual void flush() = 0;
  // Makes the device current for drawing.
  virtual void activate() = 0;
  // The device's window, null when there is none; owned by the device.
  virtual platform::X11Window* get_window() = 0;
  virtual bool show_info_dialog() = 0;
  virtual bool set_fullscreen(int width, int height, int bits_per_pixel) = 0;
  virtual bool set_windowed() = 0;
  virtual void clear(int flags, const ColorC& color, float depth, int stencil) = 0;
  virtual void begin_frame() = 0;
  virtual void end_frame() = 0;
  virtual void begin_effects() = 0;
  virtual void end_effects() = 0;
  virtual void resize(int x, int y, int width, int height) = 0;
  // A new off-screen buffer bound to this device, owned by the caller.
  virtual GraphicsBufferC* create_buffer() = 0;
  // Makes the buffer the drawing target (null: the window again); returns the previous one.
  virtual GraphicsBufferC* set_render_target(GraphicsBufferC* buffer) = 0;
};
