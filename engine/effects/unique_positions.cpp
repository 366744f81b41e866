#include "engine/effects/unique_positions.h"

#include <cstring>
#include <unordered_map>

namespace zel {

namespace {

// A position as its three bit patterns.
struct PositionBits {
  uint32_t X, Y, Z;
};

PositionBits BitsOf(const Vector3f& v) {
  PositionBits bits;
  memcpy(&bits.X, &v.X, 4);
  memcpy(&bits.Y, &v.Y, 4);
  memcpy(&bits.Z, &v.Z, 4);
  return bits;
}

struct PositionHash {
  size_t operator()(const PositionBits& p) const {
    // Every bit of each coordinate reaches every bit of the result, so that nearby or
    // patterned coordinates do not pile up in one bucket.
    uint64_t h = (static_cast<uint64_t>(p.X) << 32 | p.Y) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ p.Z;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<size_t>(h);
  }
};

struct PositionEqual {
  int64_t* comparisons;
  bool operator()(const PositionBits& a, const PositionBits& b) const {
    ++*comparisons;
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
  }
};

}  // namespace

UniquePositions UniquePositions::Of(const Vector3f* positions, int32_t count) {
  UniquePositions unique;
  if (!positions || count <= 0) return unique;
  if (!unique.Memory.Take(WORKING_BYTES_PER_VERTEX * count)) {
    unique.Fits = false;
    return unique;
  }
  unique.EntryOf.resize(static_cast<size_t>(count));
  {
    std::unordered_map<PositionBits, int32_t, PositionHash, PositionEqual> entries(
        static_cast<size_t>(count), PositionHash{}, PositionEqual{&unique.Comparisons});
    for (int32_t i = 0; i < count; ++i) {
      const auto [it, added] =
          entries.emplace(BitsOf(positions[i]), static_cast<int32_t>(unique.First.size()));
      if (added) unique.First.push_back(i);
      unique.EntryOf[static_cast<size_t>(i)] = it->second;
    }
  }
  // The hash is gone, and the list of first vertices holds no room to grow (its owners count
  // it by its length): what the lists hold is less than was taken, and always fits.
  unique.First.shrink_to_fit();
  unique.Memory.Take(static_cast<int64_t>(
      (unique.First.capacity() + unique.EntryOf.capacity()) * sizeof(int32_t)));
  return unique;
}

}  // namespace zel
