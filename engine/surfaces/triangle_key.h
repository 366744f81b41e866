#pragma once

#include <cstdint>

namespace zel {

// A wound triangle of an adjacency mesh: the rotation that puts the smallest index first, so
// (a, b, c), (b, c, a) and (c, a, b) are one key and the reverse winding another.
class TriangleKey {
 public:
  TriangleKey() = default;
  TriangleKey(int32_t a, int32_t b, int32_t c) {
    if (a < b) {
      if (a < c) Set(a, b, c); else Set(c, a, b);
    } else {
      if (b < c) Set(b, c, a); else Set(c, a, b);
    }
  }

  // Set equality: a triangle and its reverse are one element of a vertex's or edge's set.
  bool operator==(const TriangleKey& other) const {
    return V[0] == other.V[0] && ((V[1] == other.V[1] && V[2] == other.V[2]) ||
                                  (V[1] == other.V[2] && V[2] == other.V[1]));
  }

  // The triangle map's order: third index first, then the second, then the first.
  struct Less {
    bool operator()(const TriangleKey& a, const TriangleKey& b) const {
      if (a.V[2] != b.V[2]) return a.V[2] < b.V[2];
      if (a.V[1] != b.V[1]) return a.V[1] < b.V[1];
      return a.V[0] < b.V[0];
    }
  };

  int32_t V[3] = {0, 0, 0};

 private:
  void Set(int32_t a, int32_t b, int32_t c) {
    V[0] = a;
    V[1] = b;
    V[2] = c;
  }
};

}  // namespace zel
