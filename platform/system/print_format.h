#pragma once

#include <cstdarg>
#include <string>

namespace platform {

// printf-style formatting into a text of whatever length it needs, the same with every C
// library: "%p" prints an address as upper-case hexadecimal, zero-padded to the width of a
// pointer (16 digits), null included. The other conversions are the C library's.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string format_text_v(const char* format, std::va_list arguments);

}  // namespace platform
