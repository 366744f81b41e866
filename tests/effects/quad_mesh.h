#pragma once

// A unit quad mesh for the effect tests: four vertices at (+-0.5, +-0.5, 0), numbered
// lower-left, lower-right, upper-left, upper-right, every one coloured red.

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/tri_mesh.h"

namespace effects_test {

zel::Pointer<zel::TriMesh> MakeQuadMesh(int32_t primitive_type, int32_t triangle_quantity,
                                        const std::vector<int32_t>& indices,
                                        int32_t vertex_quantity = 4);

}  // namespace effects_test
