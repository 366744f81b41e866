#include "engine/effects/interleaved_quads.h"

#include <GL/gl.h>

#include "engine/effects/fill_run.h"
#include "engine/effects/screen_fill.h"

namespace zel {

size_t FittingQuads(const std::vector<InterleavedVertex>& vertices, const ScreenFill& fill,
                    FillRun& run) {
  size_t quads = 0;
  for (; 4 * quads + 3 < vertices.size(); ++quads) {
    Vector3f corners[4];
    for (size_t k = 0; k < 4; ++k) {
      const InterleavedVertex& v = vertices[4 * quads + k];
      corners[k] = {v.X, v.Y, v.Z};
    }
    if (!run.Fits(fill.QuadWeight(corners))) break;
  }
  return quads;
}

void DrawFittingQuads(const std::vector<InterleavedVertex>& vertices) {
  const ScreenFill fill = ScreenFill::Current();
  FillRun run;
  const size_t quads = FittingQuads(vertices, fill, run);
  if (quads > 0) DrawInterleavedQuads(vertices, quads);
}

void DrawInterleavedQuads(const std::vector<InterleavedVertex>& vertices, size_t quads) {
  const size_t count = quads < vertices.size() / 4 ? 4 * quads : vertices.size();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glInterleavedArrays(GL_T2F_N3F_V3F, 0, vertices.data());
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(count));
  glPopClientAttrib();
}

}  // namespace zel
