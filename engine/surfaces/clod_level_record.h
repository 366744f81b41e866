#pragma once

#include <cstdint>
#include <vector>

namespace zel {

// One level of a continuous-level-of-detail mesh: the state after one more edge collapse and
// the index entries that collapse rewrites from the removed to the kept vertex.
struct ClodLevelRecord {
  // Both -1 in record 0 (the full mesh).
  int32_t kept_vertex = -1;
  int32_t removed_vertex = -1;
  // Vertices and triangles in use at this level.
  int32_t vertex_quantity = 0;
  int32_t triangle_quantity = 0;
  // Index-array positions that change at this collapse, ascending.
  std::vector<int32_t> positions;
};

}  // namespace zel
