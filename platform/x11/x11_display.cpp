#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform {

X11Display* X11Display::get() {
  // A function-local static opens the connection once, even when two threads ask at once.
  static X11Display* const instance = []() -> X11Display* {
    XInitThreads();  // before any other Xlib call: the loading thread may report errors meanwhile
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return new X11Display(display);  // lives until the process ends, as the server connection
  }();
  return instance;
}

X11Display::X11Display(_XDisplay* display)
    : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, DefaultScreen(display))) {
  wm_protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
  private_message_ = XInternAtom(display, "_SORVANTE_WINDOW_MESSAGE", False);
  net_wm_name_ = XInternAtom(display, "_NET_WM_NAME", False);
  utf8_string_ = XInternAtom(display, "UTF8_STRING", False);

  desktop_depth_ = DefaultDepth(display, screen_);
  desktop_bits_per_pixel_ = desktop_depth_;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  for (int i = 0; formats != nullptr && i < count; ++i) {
    if (formats[i].depth == desktop_depth_) desktop_bits_per_pixel_ = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
}

int desktop_bits_per_pixel() {
  X11Display* display = X11Display::get();
  return display != nullptr ? display->desktop_bits_per_pixel() : 32;
}

}  // namespace platform
