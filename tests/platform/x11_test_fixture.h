#pragma once

#include <functional>
#include <string>

// Helpers for the tests of the X11 layer: a second connection to the server, as another
// client (a window manager, xdotool) would have, to look at windows and send them events.
namespace x11_test {

// True when an X server can be reached (the GL tests skip otherwise).
bool have_display();

// WM_CLASS of the window as "<instance>/<class>", WM_NAME as text.
std::string window_class(unsigned long window);
std::string window_name(unsigned long window);
bool override_redirect(unsigned long window);
// The window that has the keyboard focus.
unsigned long focus_window();

// Sends a synthetic key press and release of the key (an X keysym) to the window.
bool send_key(unsigned long window, unsigned long keysym);
// Sends the window manager's close request (WM_PROTOCOLS / WM_DELETE_WINDOW).
bool send_close(unsigned long window);
// Resizes the window from outside, as a window manager would.
bool resize(unsigned long window, int width, int height);

// Finds a top-level window whose WM_NAME is `name`; 0 when there is none.
unsigned long find_window_by_name(const std::string& name);

// Calls `step` until `done` answers true or about `milliseconds` have passed.
bool run_until(const std::function<bool()>& done, const std::function<void()>& step,
               int milliseconds = 3000);

}  // namespace x11_test
