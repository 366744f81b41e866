/*
 * Answers OpenGL version and extension questions for the current context, and loads the extension
 * entry points.
 */
#include "plugins/scene/opengl_extensions.h"

#include <GL/glew.h>

#include <cstdio>

#include "runtime/gl_entry_points.h"
#include "runtime/gl_extension_list.h"

namespace zel {

bool IsGLVersionAtLeast(const char* version, int32_t major, int32_t minor, int32_t release) {
  if (version == nullptr) return false;
  int have_major = 0;
  int have_minor = 0;
  int have_release = 0;
  // A vendor text after the numbers ("4.5 (Compatibility Profile) Mesa") stops the scan; the
  // parts not reached stay 0.
  std::sscanf(version, "%d.%d.%d", &have_major, &have_minor, &have_release);
  // Parts are compared from major down. "2.1 Mesa" against 2.0.0 stops at minor 1>0, giving true;
  // "1.5" against 1.5.0 reaches release 0>=0, also true.
  if (have_major != major) return have_major > major;
  if (have_minor != minor) return have_minor > minor;
  return have_release >= release;
}

bool HasGLVersion(int32_t major, int32_t minor, int32_t release) {
  // glGetString needs a current context; a null answer makes the check false.
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return IsGLVersionAtLeast(version, major, minor, release);
}

bool HasGLExtension(const char* name) {
  return is_current_gl_extension(name);
}

void InitExtensionEntryPoints() { load_gl_entry_points(); }

}  // namespace zel
