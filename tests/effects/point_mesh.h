#pragma once

// A triangle mesh for the effect tests that place something at every vertex: the given
// positions and normals (none when empty), no triangles.

#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/tri_mesh.h"

namespace effects_test {

zel::Pointer<zel::TriMesh> MakePointMesh(const std::vector<zel::Vector3f>& positions,
                                         const std::vector<zel::Vector3f>& normals = {});

// The 24 vertices of a cube of half size h about the origin, 4 per face with the face's normal.
zel::Pointer<zel::TriMesh> MakeFacetedCube(float h);

}  // namespace effects_test
