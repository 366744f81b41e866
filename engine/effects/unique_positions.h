#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_memory.h"

namespace zel {

// The distinct positions of a vertex array, compared bit for bit (0 and -0 differ), in order of
// first appearance. Entries name vertices by index, so they stay valid when the mesh's arrays
// are reallocated; users check the index against the current vertex count.
struct UniquePositions {
  // What the grouping takes of the document's memory while it runs, a vertex: a node of its
  // hash (32 bytes, a block of 48 to malloc) and its bucket (8, a little more where the count
  // of buckets rounds up to a prime), the vertex's entry (4), and the first-vertex list, which
  // holds its old and its new block at once while it doubles (up to 12). Measured on all
  // distinct positions, the peak is 64.4 bytes a vertex at 250,000 of them and 72.6 just past
  // a power of two, 74 for a few dozen; rounded up. Taken before any of it is made.
  static constexpr int64_t WORKING_BYTES_PER_VERTEX = 80;

  // The first vertex of each entry.
  std::vector<int32_t> First;
  // The entry of each vertex.
  std::vector<int32_t> EntryOf;
  // Position comparisons the grouping made: about one a vertex, through a hash of the bits.
  int64_t Comparisons = 0;
  // False when the document's memory had no room for the grouping: no entries then.
  bool Fits = true;
  // The two lists' bytes, held until they go with this object. An owner that keeps First
  // counts it in its own memory, with what it builds beside it, before moving it out.
  EffectMemory Memory;

  static UniquePositions Of(const Vector3f* positions, int32_t count);
};

}  // namespace zel
