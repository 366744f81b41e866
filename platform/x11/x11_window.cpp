#include "platform/x11/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/x11/cursor.h"
#include "platform/x11/glx_config.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"
#include "platform/x11/x11_events.h"

namespace platform {

namespace {

constexpr long kEventMask =
    KeyPressMask | KeyReleaseMask | StructureNotifyMask | ExposureMask | FocusChangeMask;

std::mutex registry_mutex;
std::vector<X11Window*> registry;  // live windows, guarded by registry_mutex

::Cursor blank_cursor(const X11Display& display) {
  // Made once: a 1x1 cursor whose mask shows nothing.
  static ::Cursor cursor = [&display] {
    Display* x = display.handle();
    const char empty[1] = {0};
    Pixmap pixmap = XCreateBitmapFromData(x, display.root(), empty, 1, 1);
    XColor black{};
    ::Cursor made = XCreatePixmapCursor(x, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(x, pixmap);
    return made;
  }();
  return cursor;
}

void set_override_redirect(Display* x, ::Window window, bool on) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = on ? True : False;
  XChangeWindowAttributes(x, window, CWOverrideRedirect, &attributes);
}

}  // namespace

X11Window* X11Window::create(const WindowRequest& request) {
  X11Display* display = X11Display::get();
  if (display == nullptr || request.width <= 0 || request.height <= 0) return nullptr;
  Display* x = display->handle();

  Visual* visual = DefaultVisual(x, display->screen());
  int depth = DefaultDepth(x, display->screen());
  if (request.config != nullptr) {
    XVisualInfo wanted{};
    wanted.visualid = request.config->visual_id();
    int count = 0;
    XVisualInfo* found = XGetVisualInfo(x, VisualIDMask, &wanted, &count);
    if (found == nullptr || count == 0) return nullptr;  // a config without a visual draws no window
    visual = found->visual;
    depth = found->depth;
    XFree(found);
  }

  auto* window = new X11Window();
  window->width_ = request.width;
  window->height_ = request.height;
  window->fullscreen_ = request.fullscreen;
  window->procedure_ = request.procedure;
  window->user_ = request.user;

  X11ErrorTrap trap(*display);
  // A visual other than the root's needs its own colormap and an explicit border pixel,
  // or the server answers BadMatch.
  window->colormap_ = XCreateColormap(x, display->root(), visual, AllocNone);
  XSetWindowAttributes attributes{};
  attributes.colormap = window->colormap_;
  attributes.border_pixel = 0;
  attributes.background_pixmap = None;  // nothing is erased; GL paints every pixel
  attributes.event_mask = kEventMask;
  attributes.override_redirect = request.fullscreen ? True : False;
  window->id_ = XCreateWindow(x, display->root(), request.x, request.y,
                              static_cast<unsigned>(request.width),
                              static_cast<unsigned>(request.height), 0, depth, InputOutput, visual,
                              CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask |
                                  CWOverrideRedirect,
                              &attributes);
  if (trap.failed() || window->id_ == 0) {
    if (window->id_ != 0) XDestroyWindow(x, window->id_);
    if (window->colormap_ != 0) XFreeColormap(x, window->colormap_);
    window->id_ = 0;
    window->colormap_ = 0;
    delete window;
    return nullptr;
  }

  // XSetClassHint takes non-const strings but does not change them.
  std::vector<char> class_name(request.class_name, request.class_name + std::strlen(request.class_name) + 1);
  XClassHint class_hint{};
  class_hint.res_name = class_name.data();
  class_hint.res_class = class_name.data();
  XSetClassHint(x, window->id_, &class_hint);

  XSizeHints size_hints{};
  size_hints.flags = USPosition | PPosition | PSize;
  size_hints.x = request.x;
  size_hints.y = request.y;
  size_hints.width = request.width;
  size_hints.height = request.height;
  XSetWMNormalHints(x, window->id_, &size_hints);

  Atom protocols[1] = {display->wm_delete_window()};
  XSetWMProtocols(x, window->id_, protocols, 1);
  {
    std::lock_guard<std::mutex> lock(registry_mutex);
    registry.push_back(window);
  }
  window->set_title(request.title);
  window->apply_cursor();

  if (request.visible && !window->show()) {
    delete window;
    return nullptr;
  }
  return window;
}

X11Window::~X11Window() {
  {
    std::lock_guard<std::mutex> lock(registry_mutex);
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
  }
  discard_messages(*this);
  X11Display* display = X11Display::get();
  if (display == nullptr || id_ == 0) return;
  Display* x = display->handle();
  X11ErrorTrap trap(*display);
  XDestroyWindow(x, id_);
  if (colormap_ != 0) XFreeColormap(x, colormap_);
  // Events still queued for the window would otherwise reach a later window of the same id.
  XSync(x, False);
  XEvent event;
  while (XCheckWindowEvent(x, id_, ~0L, &event)) {
  }
  while (XCheckTypedWindowEvent(x, id_, ClientMessage, &event)) {
  }
}

bool X11Window::map_and_wait() {
  X11Display* display = X11Display::get();
  Display* x = display->handle();
  XMapRaised(x, id_);
  XFlush(x);
  // Wait for MapNotify so that focus, GL drawing and read-back see a viewable window.
  // A window manager may take a moment; a second is plenty and never blocks for good.
  XEvent event;
  for (int waited = 0; waited < 1000; ++waited) {
    if (XCheckTypedWindowEvent(x, id_, MapNotify, &event)) {
      mapped_ = true;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool X11Window::show() {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  if (!mapped_ && !map_and_wait()) return false;
  if (!fullscreen_) return true;
  // An override-redirect window gets no focus from a window manager: take it.
  X11ErrorTrap trap(*display);
  XSetInputFocus(display->handle(), id_, RevertToParent, CurrentTime);
  return !trap.failed();
}

void X11Window::hide() {
  X11Display* display = X11Display::get();
  if (display == nullptr || !mapped_) return;
  XUnmapWindow(display->handle(), id_);
  XSync(display->handle(), False);
  mapped_ = false;
}

bool X11Window::move_resize(int x, int y, int width, int height) {
  X11Display* display = X11Display::get();
  if (display == nullptr || width <= 0 || height <= 0) return false;
  X11ErrorTrap trap(*display);
  XMoveResizeWindow(display->handle(), id_, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  return !trap.failed();
}

bool X11Window::set_fullscreen(bool fullscreen) {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  if (fullscreen == fullscreen_) return true;
  // Override-redirect only takes effect when the window is mapped anew.
  const bool was_mapped = mapped_;
  hide();
  set_override_redirect(display->handle(), id_, fullscreen);
  fullscreen_ = fullscreen;
  return was_mapped ? show() : true;
}

bool X11Window::set_title(const char* title) {
  X11Display* display = X11Display::get();
  if (display == nullptr || title == nullptr) return false;
  Display* x = display->handle();
  XStoreName(x, id_, title);
  // Window managers prefer the UTF-8 name; the titles are ASCII, so both read the same.
  XChangeProperty(x, id_, display->net_wm_name(), display->utf8_string(), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  // XSync, not XFlush: other connections (a window manager, a test) must see the new name
  // as soon as this returns.
  XSync(x, False);
  return true;
}

void X11Window::set_procedure(WindowProcedure procedure, void* user) {
  procedure_ = procedure;
  user_ = user;
}

void X11Window::apply_cursor() {
  const unsigned generation = cursor_generation();
  if (generation == cursor_generation_) return;
  X11Display* display = X11Display::get();
  if (display == nullptr) return;
  cursor_generation_ = generation;
  if (cursor_hidden()) {
    XDefineCursor(display->handle(), id_, blank_cursor(*display));
  } else {
    XUndefineCursor(display->handle(), id_);
  }
  XFlush(display->handle());
}

X11Window* X11Window::find(unsigned long id) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (X11Window* window : registry) {
    if (window->id_ == id) return window;
  }
  return nullptr;
}

bool X11Window::is_live(const X11Window* window) {
  std::lock_guard<std::mutex> lock(registry_mutex);
  return std::find(registry.begin(), registry.end(), window) != registry.end();
}

void X11Window::apply_cursor_to_all() {
  std::lock_guard<std::mutex> lock(registry_mutex);
  for (X11Window* window : registry) window->apply_cursor();
}

bool X11Window::note_size(int width, int height) {
  if (width == width_ && height == height_) return false;
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace platform
