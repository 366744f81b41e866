#include "engine/effects/unique_positions.h"

#include <cstring>

namespace zel {

UniquePositions UniquePositions::Of(const Vector3f* positions, int32_t count) {
  UniquePositions unique;
  if (!positions || count <= 0) return unique;
  unique.EntryOf.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t entry = -1;
    for (size_t e = 0; e < unique.First.size(); ++e) {
      if (memcmp(&positions[unique.First[e]], &positions[i], sizeof(Vector3f)) == 0) {
        entry = static_cast<int32_t>(e);
        break;
      }
    }
    if (entry < 0) {
      entry = static_cast<int32_t>(unique.First.size());
      unique.First.push_back(i);
    }
    unique.EntryOf[static_cast<size_t>(i)] = entry;
  }
  return unique;
}

}  // namespace zel
