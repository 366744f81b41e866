#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_rectangle.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The biquadratic rectangular patch: a 3 x 3 net, point 3r + c at column c along u and row r
// along v.
class BezierRectangle2 : public BezierPatchOfDegree<BezierRectangle2, BezierRectangle, 2, 9> {
 public:
  static const TypeRecord TYPE;

  BezierRectangle2() = default;
  explicit BezierRectangle2(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierRectangle2() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_rectangle2_registered = BezierRectangle2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
