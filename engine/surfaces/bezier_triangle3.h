#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_triangle.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The cubic triangular patch: control points in rows of 4, 3, 2 and 1 of growing t, each row
// of growing s.
class BezierTriangle3 : public BezierPatchOfDegree<BezierTriangle3, BezierTriangle, 3, 10> {
 public:
  static const TypeRecord TYPE;

  BezierTriangle3() = default;
  explicit BezierTriangle3(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierTriangle3() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_triangle3_registered = BezierTriangle3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
