#include "engine/effects/interleaved_quads.h"

#include <GL/gl.h>

namespace zel {

void DrawInterleavedQuads(const std::vector<InterleavedVertex>& vertices, size_t quads) {
  const size_t count = quads < vertices.size() / 4 ? 4 * quads : vertices.size();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(count));
  glPopClientAttrib();
}

}  // namespace zel
