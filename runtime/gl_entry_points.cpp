#include "runtime/gl_entry_points.h"

#include <GL/glew.h>

bool load_gl_entry_points() {
  static bool loaded = false;
  if (loaded) return true;
  // Every entry point the driver has, also those of extensions it does not list.
  glewExperimental = GL_TRUE;
  loaded = glewInit() == GLEW_OK;
  return loaded;
}
