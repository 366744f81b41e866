#pragma once

#include <cstdint>

namespace zel {

// An undirected edge of an adjacency mesh: the smaller vertex index first.
class EdgeKey {
 public:
  EdgeKey() = default;
  EdgeKey(int32_t a, int32_t b) : V{a < b ? a : b, a < b ? b : a} {}

  bool operator==(const EdgeKey& other) const { return V[0] == other.V[0] && V[1] == other.V[1]; }

  // The edge map's order: second index first, then the first.
  struct Less {
    bool operator()(const EdgeKey& a, const EdgeKey& b) const {
      if (a.V[1] != b.V[1]) return a.V[1] < b.V[1];
      return a.V[0] < b.V[0];
    }
  };

  int32_t V[2] = {0, 0};
};

}  // namespace zel
