#pragma once

#include <cstdint>

namespace zel {

// The published marching-cubes tables with their corner and edge numbering: corner k of a
// cube is inside when bit k of the cube index is set.
class MarchingCubes {
 public:
  static constexpr int32_t EDGE_COUNT = 12;

  // The two corners each edge joins.
  static const uint8_t EDGE_CORNERS[EDGE_COUNT][2];

  // Bit e set when edge e joins an inside and an outside corner.
  static uint16_t EdgeMask(uint8_t cube_index);
  // The cube's triangles as triples of edge numbers, ended by -1 (16 entries).
  static const int8_t* TriangleRow(uint8_t cube_index);
  // The number of triples TriangleRow holds (0 to 5).
  static int32_t TriangleCount(uint8_t cube_index);
};

}  // namespace zel
