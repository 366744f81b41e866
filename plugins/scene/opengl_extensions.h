#pragma once

#include <cstdint>

namespace zel {

// Whether a GL_VERSION string ("major.minor[.release] vendor text") names at least the given
// version; missing parts count as 0. False for a null string.
bool IsGLVersionAtLeast(const char* version, int32_t major, int32_t minor, int32_t release);

// Whether the current context's GL_VERSION is at least the given version.
bool HasGLVersion(int32_t major, int32_t minor, int32_t release);

// Whether the current context lists the extension. The name must match a whole entry of the
// list: "GL_ARB_fragment_program" is not found in "GL_ARB_fragment_program_shadow". False for a
// null or empty name and when the context answers no list.
bool HasGLExtension(const char* name);

// Loads the extension entry points once a context is current (load_gl_entry_points: once for
// the process). Without a current context nothing is loaded and the next call tries again.
void InitExtensionEntryPoints();

}  // namespace zel
