#pragma once

#include <cstdint>

#include "engine/scene/tri_mesh.h"

namespace zel {

// The vertices whose positions the mesh's arrays really hold: the stored quantity, bounded by
// the vertex container, 0 without one.
int32_t HeldVertexCount(const TriMesh& mesh);

// The mesh's positions and normals for reading, null without any. The geometry's own getters
// hand out writable arrays and count a change at every call, which would have a buffer object
// filled again at the next draw; these count none.
const Vector3f* ReadVertices(const TriMesh& mesh);
const Vector3f* ReadNormals(const TriMesh& mesh);

}  // namespace zel
