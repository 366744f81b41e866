#pragma once

namespace platform {

class X11Display;

// Turns X errors raised by the calls made during its lifetime into a returned failure
// instead of Xlib's default handler, which ends the process. Construction syncs so that
// errors of earlier requests are not blamed on the trapped ones; `failed` syncs again and
// reports whether any trapped request failed. Errors on other connections (GTK's) go to
// the handler that was installed before. Traps may nest and may be used from any thread;
// one trap is active at a time process-wide, since the X error handler is global.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(const X11Display& display);
  ~X11ErrorTrap();

  // Flushes the trapped requests to the server and reports whether any raised an error.
  bool failed();
  // The X error code of the first trapped error, 0 when there was none.
  int error_code();

  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

 private:
  const X11Display& display_;
  void (*previous_handler_)() = nullptr;  // Xlib's XErrorHandler, stored untyped
  int saved_error_ = 0;
};

}  // namespace platform
