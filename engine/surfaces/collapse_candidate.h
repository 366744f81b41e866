#pragma once

#include <cstdint>

namespace zel {

// An edge the continuous-level-of-detail builder may collapse, with its place in the builder's
// heap so that a cost change never searches the heap.
struct CollapseCandidate {
  int32_t first_vertex = -1;
  int32_t second_vertex = -1;
  // -1 while not in the heap.
  int32_t heap_position = -1;
  float cost = -1.0f;
};

}  // namespace zel
