#include "runtime/executable_exports.h"

#include <cstdio>

#include "runtime/opengl_device_desc.h"

namespace {

// Built once from the shared copyright text; the export hands out a writable buffer.
char* dll_name() {
  static char text[256] = {};
  if (text[0] == '\0') {
    std::snprintf(text, sizeof text, "opengldevice.dll - OpenGL Device Driver. %s",
                  OPENGL_DEVICE_COPYRIGHT);
  }
  return text;
}

}  // namespace

extern "C" {

int get_classdesc_count() { return 1; }

PluginClass::ClassDescC* get_classdesc(int index) {
  if (index == 0) return get_opengl_device_desc();
  return nullptr;
}

int get_api_version() { return API_VERSION; }

char* get_dll_name() { return dll_name(); }

}  // extern "C"
