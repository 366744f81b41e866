#pragma once

#include <cstdint>

#include "engine/scene/tri_mesh.h"

namespace zel {

// The vertices whose positions the mesh's arrays really hold: the stored quantity, bounded by
// the vertex container, 0 without one.
int32_t HeldVertexCount(const TriMesh& mesh);

}  // namespace zel
