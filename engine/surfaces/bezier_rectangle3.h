#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/surfaces/bezier_rectangle.h"
#include "engine/surfaces/bezier_patch_of_degree.h"

namespace zel {

// The bicubic rectangular patch: a 4 x 4 net, point 4r + c at column c along u and row r
// along v.
class BezierRectangle3 : public BezierPatchOfDegree<BezierRectangle3, BezierRectangle, 3, 16> {
 public:
  static const TypeRecord TYPE;

  BezierRectangle3() = default;
  explicit BezierRectangle3(std::vector<int32_t> indices)
      : BezierPatchOfDegree(std::move(indices)) {}

  static bool RegisterStreamFactory();

 protected:
  ~BezierRectangle3() override = default;

 private:
  friend BezierPatchOfDegree;

  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_rectangle3_registered = BezierRectangle3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
