/*
 * Formats the arguments once and sends the same text to the debugger output, then to the call log
 * file.
 */
#include "player/stub_log.h"

#include <cstdarg>
#include <string>

#include "platform/system/call_log.h"
#include "platform/system/debug_sink.h"
#include "platform/system/print_format.h"

void stub_log(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string text = platform::format_text_v(format, arguments);
  va_end(arguments);
  platform::debug_output(text.c_str());
  platform::append_call_log(text.c_str());
}
