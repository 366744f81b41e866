#pragma once

#include <cstdint>
#include <vector>

#include "engine/surfaces/bezier_patch_family.h"

namespace zel {

// The rectangular patches: at level L (b = 2^L) b + 1 rows of b + 1 vertices and 2 b^2
// triangles.
class BezierRectangle : public BezierPatchFamily<BezierRectangle> {
 public:
  static const TypeRecord TYPE;

 protected:
  BezierRectangle();
  BezierRectangle(int32_t degree, std::vector<int32_t> indices);
  ~BezierRectangle() override;

 public:
  int32_t GetPatchType() const override;

  static bool RegisterStreamFactory();

 private:
  friend class BezierPatchFamily<BezierRectangle>;

  // The counts at the level in 64 bits; false when they are refused.
  static bool Counts(int32_t level, int64_t& vertices, int64_t& triangles);
  // The b x b grid cells.
  static void WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex);
};

namespace {
[[maybe_unused]] const bool g_bezier_rectangle_registered = BezierRectangle::RegisterStreamFactory();
}  // namespace

}  // namespace zel
