#include "platform/system/debug_sink.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
bool sink_enabled() {
  // Read once: the environment does not change while the player runs.
  static const bool enabled = std::getenv("SORVANTE_DEBUG") != nullptr;
  return enabled;
}
}  // namespace

void debug_output(const char* text) {
  if (text == nullptr || !sink_enabled()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void debug_printf(const char* format, ...) {
  if (!sink_enabled()) return;
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  debug_output(buffer);
}

}  // namespace platform
