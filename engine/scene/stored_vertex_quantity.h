#pragma once

#include <cstdint>

#include "engine/foundation/scene_stream.h"

namespace zel {

// Bytes the smallest stored vertex (three floats) takes.
inline constexpr int32_t kStoredVertexSize = 12;

// The vertex quantity of a geometry record sizes arrays that its own class makes at load (the
// index tables of lines and points, the quads of particles) before the vertex container is
// linked. Its vertices are stored in the same block, so a quantity whose vertices could not fit
// into the whole block is broken data: the stream fails and the answer is 0. Otherwise the
// quantity itself (0 for a negative one, which makes nothing).
inline int32_t CheckStoredVertexQuantity(SceneStream& stream, int32_t quantity) {
  if (quantity <= 0) return 0;
  const int64_t block = static_cast<int64_t>(stream.GetPosition()) + stream.GetRemaining();
  if (!stream.IsGood() || static_cast<int64_t>(quantity) * kStoredVertexSize > block) {
    stream.Fail();
    return 0;
  }
  return quantity;
}

}  // namespace zel
