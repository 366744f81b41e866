/*
 * Formats printf-style text by walking the format string itself: literal runs are copied, and each
 * conversion is cut out as its own directive and passed to snprintf with exactly the argument its
 * conversion letter and length modifier call for. Star widths and precisions are read from the
 * argument list before the value, in printf's order, and handed back to snprintf beside it. %p
 * bypasses the C library and is written by append_pointer as fixed-width upper-case hexadecimal.
 * format_text only brackets the argument list and forwards to format_text_v.
 */
#include "platform/system/print_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace platform {

namespace {

// Appends one conversion, formatted by the C library as written.
template <typename T>
void append_one(std::string& out, const std::string& directive, bool star_width, int width,
                bool star_precision, int precision, T value) {
  // A stack buffer takes most results in one call; snprintf returns the full length it wanted, so
  // a longer result is formatted again into a heap block of exactly length + 1, the extra byte for
  // the terminator snprintf always writes.
  char small[128];
  int length;
  // The star values must precede the value in the order the directive names them, so each of the
  // four shapes needs its own call.
  if (star_width && star_precision) {
    length = std::snprintf(small, sizeof(small), directive.c_str(), width, precision, value);
  } else if (star_width) {
    length = std::snprintf(small, sizeof(small), directive.c_str(), width, value);
  } else if (star_precision) {
    length = std::snprintf(small, sizeof(small), directive.c_str(), precision, value);
  } else {
    length = std::snprintf(small, sizeof(small), directive.c_str(), value);
  }
  // A negative return (such as a wide string that cannot be converted) adds nothing to the text.
  if (length < 0) return;
  // Example: 127 characters fit, leaving a byte for the terminator; 128 or more go to the heap
  // block.
  if (static_cast<std::size_t>(length) < sizeof(small)) {
    out.append(small, static_cast<std::size_t>(length));
    return;
  }
  std::string big(static_cast<std::size_t>(length) + 1, '\0');
  if (star_width && star_precision) {
    std::snprintf(big.data(), big.size(), directive.c_str(), width, precision, value);
  } else if (star_width) {
    std::snprintf(big.data(), big.size(), directive.c_str(), width, value);
  } else if (star_precision) {
    std::snprintf(big.data(), big.size(), directive.c_str(), precision, value);
  } else {
    std::snprintf(big.data(), big.size(), directive.c_str(), value);
  }
  out.append(big.data(), static_cast<std::size_t>(length));
}

void append_pointer(std::string& out, const void* address) {
  static const char digits[] = "0123456789ABCDEF";
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  // On a 64-bit target shift runs 60, 56, … 0: sixteen digits, most significant first, leading
  // zeros kept.
  for (int shift = static_cast<int>(sizeof(value) * 8) - 4; shift >= 0; shift -= 4) {
    out.push_back(digits[(value >> shift) & 0xF]);
  }
}

}  // namespace

std::string format_text(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = format_text_v(format, arguments);
  va_end(arguments);
  return text;
}

std::string format_text_v(const char* format, std::va_list arguments) {
  std::string out;
  if (format == nullptr) return out;
  std::va_list args;
  // Reading from a copy leaves the caller's list where it was handed over; the copy is ended
  // before returning.
  va_copy(args, arguments);
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      const std::size_t run = next != nullptr ? static_cast<std::size_t>(next - p) : std::strlen(p);
      out.append(p, run);
      p += run;
      continue;
    }
    // One conversion: %[flags][width][.precision][length]conversion.
    const char* start = p++;
    // "%%" prints one percent sign and takes no argument.
    if (*p == '%') {
      out.push_back('%');
      ++p;
      continue;
    }
    while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr) ++p;
    bool star_width = false;
    bool star_precision = false;
    int width = 0;
    int precision = 0;
    // A '*' width is an int argument taken now, ahead of any star precision and the value; literal
    // digits stay in the directive and are only skipped here.
    if (*p == '*') {
      star_width = true;
      width = va_arg(args, int);
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') ++p;
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        star_precision = true;
        precision = va_arg(args, int);
        ++p;
      } else {
        while (*p >= '0' && *p <= '9') ++p;
      }
    }
    // The modifier is kept as text so "l" and "ll" differ: "%lld" gives "ll", "%hd" gives "h" and
    // falls through to int, as short values are promoted to int when passed.
    const char* length_start = p;
    while (*p != '\0' && std::strchr("hlLqjzt", *p) != nullptr) ++p;
    const std::string length_modifier(length_start, static_cast<std::size_t>(p - length_start));
    const char conversion = *p;
    // Example: "50%" stops here with nothing after '%', so "%" is appended and formatting ends.
    if (conversion == '\0') {
      out.append(start);  // a cut-off conversion prints as written
      break;
    }
    ++p;
    // The directive is the conversion alone, such as "%-*.3ld", so snprintf sees a format with
    // exactly one value in it.
    const std::string directive(start, static_cast<std::size_t>(p - start));
    switch (conversion) {
      case 'p':
        append_pointer(out, va_arg(args, void*));
        break;
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        if (length_modifier == "l") {
          append_one(out, directive, star_width, width, star_precision, precision, va_arg(args, long));
        } else if (length_modifier == "ll" || length_modifier == "q" || length_modifier == "j") {
          append_one(out, directive, star_width, width, star_precision, precision,
                     va_arg(args, long long));
        } else if (length_modifier == "z" || length_modifier == "t") {
          append_one(out, directive, star_width, width, star_precision, precision,
                     va_arg(args, std::size_t));
        } else {
          append_one(out, directive, star_width, width, star_precision, precision, va_arg(args, int));
        }
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        // Without "L" the value is read as double, the type a float is promoted to when passed.
        if (length_modifier == "L") {
          append_one(out, directive, star_width, width, star_precision, precision,
                     va_arg(args, long double));
        } else {
          append_one(out, directive, star_width, width, star_precision, precision,
                     va_arg(args, double));
        }
        break;
      case 's':
        if (length_modifier == "l") {
          append_one(out, directive, star_width, width, star_precision, precision,
                     va_arg(args, const wchar_t*));
        } else {
          // A null narrow string prints as "(null)" with every C library, keeping the directive's
          // width and precision.
          const char* text = va_arg(args, const char*);
          append_one(out, directive, star_width, width, star_precision, precision,
                     text != nullptr ? text : "(null)");
        }
        break;
      default:
        // %n and unknown conversions write nothing and take no argument.
        break;
    }
  }
  va_end(args);
  return out;
}

}  // namespace platform
