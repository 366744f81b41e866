#include "player/fatal_error.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/message_box.h"

void fatal_error(const char* text, int code) {
  platform::message_box("Fatal Error", text, platform::MessageBoxIcon::warning);
  std::fflush(nullptr);
  // The loading thread may still be running: end the process without running the
  // destructors of objects it could be using.
  std::_Exit(code);
}
