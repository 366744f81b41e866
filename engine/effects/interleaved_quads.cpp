/*
 * Weighs quads of interleaved vertices against a fill run and draws the ones that fit from a
 * single client array. The client array state is saved before the draw and restored after it.
 */
#include "engine/effects/interleaved_quads.h"

#include <GL/gl.h>

#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

namespace zel {

size_t FittingQuads(const std::vector<InterleavedVertex>& vertices, FillRunC& run) {
  // One to three trailing vertices that do not make a full quad are never weighed.
  return run.count_fitting(vertices.size() / 4, [&](const FillWeigherC& weigher, size_t quad) {
    float corners[4][3];
    for (size_t k = 0; k < 4; ++k) {
      const InterleavedVertex& v = vertices[4 * quad + k];
      corners[k][0] = v.X;
      corners[k][1] = v.Y;
      corners[k][2] = v.Z;
    }
    return weigher.quad(corners);
  });
}

void DrawFittingQuads(const std::vector<InterleavedVertex>& vertices) {
  FillRunC run;
  const size_t quads = FittingQuads(vertices, run);
  if (quads > 0) DrawInterleavedQuads(vertices, quads);
}

void DrawInterleavedQuads(const std::vector<InterleavedVertex>& vertices, size_t quads) {
  // With 10 vertices and quads = 1, 4 vertices are drawn. When every quad fits, all 10 are sent,
  // and GL_QUADS ignores the two left over.
  const size_t count = quads < vertices.size() / 4 ? 4 * quads : vertices.size();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(count));
  glPopClientAttrib();
}

}  // namespace zel
