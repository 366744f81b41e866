/*
 * Gives the rectangular family its stream name (with factories that create nothing, since the
 * class is abstract), its counts per level and its grid triangle order, which the shared family
 * template uses for every rectangle degree.
 */
#include "engine/surfaces/bezier_rectangle.h"

#include "engine/foundation/factory_map.h"
#include "engine/surfaces/grid_indices.h"

namespace zel {

const TypeRecord BezierRectangle::TYPE("BezierRectangle", &BezierPatch::TYPE);

bool BezierRectangle::RegisterStreamFactory() {
  FactoryMap::Register("ZelBezierRectangle", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

BezierRectangle::BezierRectangle() = default;

BezierRectangle::BezierRectangle(int32_t degree, std::vector<int32_t> indices)
    : BezierPatchFamily(degree, std::move(indices)) {}

BezierRectangle::~BezierRectangle() = default;

int32_t BezierRectangle::GetPatchType() const { return RECTANGLE; }

bool BezierRectangle::Counts(int32_t level, int64_t& vertices, int64_t& triangles) {
  if (level < 0 || level > MAX_LEVEL) return false;
  // E.g. level 2 gives b = 4, 25 vertices and 32 triangles; level 14 gives 536,870,912 triangles,
  // whose 12-byte index size exceeds 32 bits, so it is refused.
  const int64_t b = int64_t{1} << level;
  vertices = (b + 1) * (b + 1);
  triangles = 2 * b * b;
  return CountsFit(vertices, triangles);
}

void BezierRectangle::WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex) {
  const int32_t b = 1 << level;
  bezier::WriteGridTriangles(out, b, b, first_vertex);
}

}  // namespace zel
