/*
 * Helpers that act as a second X client: all of them share one Xlib connection, opened on first
 * use from the environment's display. The query helpers read window properties, attributes and the
 * focus through it. The senders build synthetic key or client-message events with XSendEvent and
 * then call XSync, so the events have reached the server before they return and the window under
 * test can read them from its own connection. find_window_by_name walks the window tree with a
 * temporary error handler, and run_until polls a condition with a step between checks.
 */
#include "x11_test_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace x11_test {

namespace {

// Opened once by a function-local static and kept for the process; null when no server is
// reachable, which is what have_display reports.
Display* connection() {
  static Display* const display = XOpenDisplay(nullptr);
  return display;
}

// Returning 0 lets Xlib carry on; the default handler would end the process on an error such as
// BadWindow.
int ignore_error(Display*, XErrorEvent*) { return 0; }

// Depth-first: a window's own WM_NAME is checked before its children, and the first match wins; 0
// when nothing below window matches. Unmapped windows are part of the tree and are searched as
// well.
unsigned long search(Display* x, Window window, const std::string& name) {
  char* window_name = nullptr;
  if (XFetchName(x, window, &window_name) && window_name != nullptr) {
    const bool match = name == window_name;
    XFree(window_name);
    if (match) return window;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A window that vanished makes XQueryTree fail; that branch then yields 0 instead of stopping
  // the walk.
  if (!XQueryTree(x, window, &root, &parent, &children, &count)) return 0;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = search(x, children[i], name);
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace

bool have_display() { return connection() != nullptr; }

// Answers "<instance>/<class>", with an empty part for a missing field, and "" when the window has
// no WM_CLASS.
std::string window_class(unsigned long window) {
  XClassHint hint{};
  if (!XGetClassHint(connection(), window, &hint)) return "";
  std::string text = std::string(hint.res_name ? hint.res_name : "") + "/" +
                     (hint.res_class ? hint.res_class : "");
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return text;
}

std::string window_name(unsigned long window) {
  char* name = nullptr;
  if (!XFetchName(connection(), window, &name) || name == nullptr) return "";
  std::string text = name;
  XFree(name);
  return text;
}

// Also false when the attributes cannot be fetched.
bool override_redirect(unsigned long window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(connection(), window, &attributes)) return false;
  return attributes.override_redirect != 0;
}

// Xlib may also report None or PointerRoot here instead of a window.
unsigned long focus_window() {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(connection(), &focus, &revert);
  return focus;
}

// The same event is sent twice, only its type changed, so press and release carry the same
// keycode, which comes from the server's current keymap.
bool send_key(unsigned long window, unsigned long keysym) {
  Display* x = connection();
  XEvent event{};
  event.xkey.display = x;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(x);
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(x, keysym);
  event.xkey.type = KeyPress;
  if (!XSendEvent(x, window, True, KeyPressMask, &event)) return false;
  event.xkey.type = KeyRelease;
  if (!XSendEvent(x, window, True, KeyReleaseMask, &event)) return false;
  XSync(x, False);
  return true;
}

// An empty event mask delivers the event to the client that created the window, the same route a
// window manager's close request takes.
bool send_close(unsigned long window) {
  Display* x = connection();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(x, window, False, NoEventMask, &event)) return false;
  XSync(x, False);
  return true;
}

bool resize(unsigned long window, int width, int height) {
  Display* x = connection();
  XResizeWindow(x, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(x, False);
  return true;
}

// The first XSync lets errors from earlier requests reach the previous handler; the second makes
// the walk's own errors arrive while ignore_error is still installed.
unsigned long find_window_by_name(const std::string& name) {
  Display* x = connection();
  // Windows of other clients may vanish while the tree is walked: ignore those errors.
  XSync(x, False);
  XErrorHandler previous = XSetErrorHandler(ignore_error);
  const unsigned long found = search(x, DefaultRootWindow(x), name);
  XSync(x, False);
  XSetErrorHandler(previous);
  return found;
}

// done is checked before every step, so a condition already true returns true at once without
// calling step. The deadline is only checked when done is false, and a 1 ms sleep follows each
// step, so the default of 3000 ms allows at most about 3000 steps.
bool run_until(const std::function<bool()>& done, const std::function<void()>& step,
               int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace x11_test
