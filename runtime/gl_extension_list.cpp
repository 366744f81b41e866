/*
 * Scans an extension list one space-delimited token at a time and compares whole tokens with the
 * name; the current-context query feeds the list from glGetString into the same scan.
 */
#include "runtime/gl_extension_list.h"

#include <GL/gl.h>

#include <cstring>

bool is_gl_extension_listed(const char* extensions, const char* name) {
  if (extensions == nullptr || name == nullptr || name[0] == '\0') return false;
  const size_t length = std::strlen(name);
  const char* at = extensions;
  while (*at != '\0') {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    // Comparing lengths first makes a longer token that merely starts with the name fail.
    if (static_cast<size_t>(end - at) == length && std::memcmp(at, name, length) == 0) return true;
    at = end;
  }
  return false;
}

bool is_current_gl_extension(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  return is_gl_extension_listed(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}
