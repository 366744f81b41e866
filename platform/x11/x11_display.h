#pragma once

// Declared by Xlib as `typedef struct _XDisplay Display`; callers never see Xlib itself.
struct _XDisplay;

namespace platform {

// The process-wide connection to the X server that the device windows, their GL contexts
// and the display modes share. Opened on first use and kept until the process ends.
class X11Display {
 public:
  // The connection, or null when no X server can be reached (no DISPLAY, server gone).
  static X11Display* get();

  _XDisplay* handle() const { return display_; }
  int screen() const { return screen_; }
  unsigned long root() const { return root_; }

  // Atoms every window needs; interned once when the connection opens.
  unsigned long wm_protocols() const { return wm_protocols_; }
  unsigned long wm_delete_window() const { return wm_delete_window_; }
  unsigned long private_message() const { return private_message_; }
  unsigned long net_wm_name() const { return net_wm_name_; }
  unsigned long utf8_string() const { return utf8_string_; }

  // Bits per pixel of the root window's pixmap format (32 for the usual depth 24).
  int desktop_bits_per_pixel() const { return desktop_bits_per_pixel_; }
  int desktop_depth() const { return desktop_depth_; }

  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

 private:
  explicit X11Display(_XDisplay* display);

  _XDisplay* display_ = nullptr;
  int screen_ = 0;
  unsigned long root_ = 0;
  unsigned long wm_protocols_ = 0;
  unsigned long wm_delete_window_ = 0;
  unsigned long private_message_ = 0;
  unsigned long net_wm_name_ = 0;
  unsigned long utf8_string_ = 0;
  int desktop_bits_per_pixel_ = 0;
  int desktop_depth_ = 0;
};

// Bits per pixel of the desktop, or 32 when no X server can be reached.
int desktop_bits_per_pixel();

}  // namespace platform
