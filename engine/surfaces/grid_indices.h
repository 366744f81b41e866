#pragma once

#include <cstdint>

namespace zel::bezier {

// The cells of a grid of `rows` + 1 rows of `columns` + 1 vertices, two counter-clockwise
// triangles a cell, row by row, each corner plus `first` (the rectangle and cylinder order).
inline void WriteGridTriangles(int32_t* out, int32_t rows, int32_t columns, int32_t first) {
  const int32_t stride = columns + 1;
  for (int32_t i = 0; i < rows; ++i) {
    for (int32_t j = 0; j < columns; ++j) {
      const int32_t a = first + i * stride + j;
      *out++ = a;
      *out++ = a + 1;
      *out++ = a + stride;
      *out++ = a + 1;
      *out++ = a + stride + 1;
      *out++ = a + stride;
    }
  }
}

}  // namespace zel::bezier
