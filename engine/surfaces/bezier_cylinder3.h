#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_cylinder.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The ruled patch between two cubic curves: points 0 to 3 are curve A, 4 to 7 curve B.
class BezierCylinder3 : public BezierPatchOfDegree<BezierCylinder3, BezierCylinder, 3, 8> {
 public:
  static const TypeRecord TYPE;

  BezierCylinder3() = default;
  explicit BezierCylinder3(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierCylinder3() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_cylinder3_registered = BezierCylinder3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
