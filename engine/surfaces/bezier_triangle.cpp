/*
 * Gives the triangular patch family its type record, a stream entry whose factories create
 * nothing, and the counts and index layout of a tessellation at each level. Counts accepts levels
 * 0 to MAX_LEVEL; WriteTriangles then fills the index array for that level, with vertices numbered
 * row by row from first_vertex.
 */
#include "engine/surfaces/bezier_triangle.h"

#include "engine/foundation/factory_map.h"

namespace zel {

const TypeRecord BezierTriangle::TYPE("BezierTriangle", &BezierPatch::TYPE);

bool BezierTriangle::RegisterStreamFactory() {
  // The family itself is registered with factories that create nothing; the degree classes
  // register their own loaders.
  FactoryMap::Register("ZelBezierTriangle", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierTriangle::BezierTriangle() = default;

BezierTriangle::BezierTriangle(int32_t degree, std::vector<int32_t> indices)
    : BezierPatchFamily(degree, std::move(indices)) {}

BezierTriangle::~BezierTriangle() = default;

int32_t BezierTriangle::GetPatchType() const { return TRIANGLE; }

bool BezierTriangle::Counts(int32_t level, int64_t& vertices, int64_t& triangles) {
  // Levels outside 0 to MAX_LEVEL are refused before the shift, so it never overflows.
  if (level < 0 || level > MAX_LEVEL) return false;
  const int64_t b = int64_t{1} << level;
  // Example: level 1 gives b = 2, so 3 + 2 + 1 = 6 vertices and 4 triangles; CountsFit then
  // decides whether they fit.
  vertices = (b + 1) * (b + 2) / 2;
  triangles = b * b;
  return CountsFit(vertices, triangles);
}

void BezierTriangle::WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex) {
  const int32_t b = 1 << level;
  // First vertex of row i: r_i = i (2b + 3 - i) / 2.
  auto row = [b, first_vertex](int32_t i) { return first_vertex + i * (2 * b + 3 - i) / 2; };
  for (int32_t i = 0; i < b; ++i) {
    const int32_t r0 = row(i);
    const int32_t r1 = row(i + 1);
    // Each of the b - i cells gives one triangle on row i, plus a second one except for the last
    // cell, so 2(b - i) - 1 per row and b^2 in all; with b = 2 that is (0,1,3), (1,4,3), (1,2,4)
    // and (3,4,5).
    for (int32_t j = 0; j < b - i; ++j) {
      *out++ = r0 + j;
      *out++ = r0 + j + 1;
      *out++ = r1 + j;
      if (j < b - 1 - i) {
        *out++ = r0 + j + 1;
        *out++ = r1 + j + 1;
        *out++ = r1 + j;
      }
    }
  }
}

}  // namespace zel
