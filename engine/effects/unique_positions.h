#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/vector3f.h"

namespace zel {

// The distinct positions of a vertex array, compared bit for bit (0 and -0 differ), in order of
// first appearance. Entries name vertices by index, so they stay valid when the mesh's arrays
// are reallocated; users check the index against the current vertex count.
struct UniquePositions {
  // The first vertex of each entry.
  std::vector<int32_t> First;
  // The entry of each vertex.
  std::vector<int32_t> EntryOf;
  // Position comparisons the grouping made: about one a vertex, through a hash of the bits.
  int64_t Comparisons = 0;

  static UniquePositions Of(const Vector3f* positions, int32_t count);
};

}  // namespace zel
