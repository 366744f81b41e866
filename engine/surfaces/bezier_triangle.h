#pragma once

#include <cstdint>
#include <vector>

#include "engine/surfaces/bezier_patch_family.h"

namespace zel {

// The triangular patches: at level L (b = 2^L) rows of b + 1, b, ..., 1 vertices and b^2
// triangles.
class BezierTriangle : public BezierPatchFamily<BezierTriangle> {
 public:
  static const TypeRecord TYPE;

 protected:
  BezierTriangle();
  BezierTriangle(int32_t degree, std::vector<int32_t> indices);
  ~BezierTriangle() override;

 public:
  int32_t GetPatchType() const override;

  static bool RegisterStreamFactory();

 private:
  friend class BezierPatchFamily<BezierTriangle>;

  // The counts at the level in 64 bits; false when they are refused.
  static bool Counts(int32_t level, int64_t& vertices, int64_t& triangles);
  // Row by row of growing t, each row of growing s.
  static void WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex);
};

namespace {
[[maybe_unused]] const bool g_bezier_triangle_registered = BezierTriangle::RegisterStreamFactory();
}  // namespace

}  // namespace zel
