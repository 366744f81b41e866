#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_triangle.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The quadratic triangular patch: control points in rows of 3, 2 and 1 of growing t, each row
// of growing s.
class BezierTriangle2 : public BezierPatchOfDegree<BezierTriangle2, BezierTriangle, 2, 6> {
 public:
  static const TypeRecord TYPE;

  BezierTriangle2() = default;
  explicit BezierTriangle2(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierTriangle2() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_triangle2_registered = BezierTriangle2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
