#include "platform/x11/x11_error_trap.h"

#include <X11/Xlib.h>

#include <mutex>

#include "platform/x11/x11_display.h"

namespace platform {

namespace {

// The X error handler is process-wide, so only one thread traps at a time; the mutex is
// recursive so that a trapped operation may call another trapped operation.
std::recursive_mutex& trap_mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

Display* trapped_display = nullptr;  // guarded by trap_mutex
int trapped_error = 0;               // first error code seen since the innermost trap began
XErrorHandler outer_handler = nullptr;

int record_error(Display* display, XErrorEvent* event) {
  if (display != trapped_display) {
    // Another connection's error (GTK has its own): not ours to swallow.
    return outer_handler != nullptr ? outer_handler(display, event) : 0;
  }
  if (trapped_error == 0) trapped_error = event->error_code;
  return 0;
}

}  // namespace

X11ErrorTrap::X11ErrorTrap(const X11Display& display) : display_(display) {
  trap_mutex().lock();
  // XSync first so that errors of requests made before the trap are not blamed on it.
  XSync(display_.handle(), False);
  XErrorHandler previous = XSetErrorHandler(record_error);
  previous_handler_ = reinterpret_cast<void (*)()>(previous);
  if (previous != record_error) {
    outer_handler = previous;
    trapped_display = display_.handle();
  }
  saved_error_ = trapped_error;
  trapped_error = 0;
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_.handle(), False);
  XErrorHandler previous = reinterpret_cast<XErrorHandler>(previous_handler_);
  XSetErrorHandler(previous);
  if (previous != record_error) {
    trapped_display = nullptr;
    outer_handler = nullptr;
  }
  // An outer trap still sees errors made inside this one.
  if (saved_error_ != 0) trapped_error = saved_error_;
  trap_mutex().unlock();
}

bool X11ErrorTrap::failed() { return error_code() != 0; }

int X11ErrorTrap::error_code() {
  XSync(display_.handle(), False);
  return trapped_error;
}

}  // namespace platform
