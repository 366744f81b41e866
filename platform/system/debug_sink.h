#pragma once

namespace platform {

// Debugger output: written to stderr when SORVANTE_DEBUG is set, dropped otherwise,
// as debugger output goes nowhere when no debugger listens.
void debug_output(const char* text);

// printf-style convenience over debug_output; the text is cut at 1023 characters.
void debug_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
