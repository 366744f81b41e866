#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_cylinder.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The ruled patch between two quadratic curves: points 0 to 2 are curve A, 3 to 5 curve B.
class BezierCylinder2 : public BezierPatchOfDegree<BezierCylinder2, BezierCylinder, 2, 6> {
 public:
  static const TypeRecord TYPE;

  BezierCylinder2() = default;
  explicit BezierCylinder2(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierCylinder2() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_cylinder2_registered = BezierCylinder2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
