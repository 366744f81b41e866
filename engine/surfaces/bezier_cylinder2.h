#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_cylinder.h"

namespace zel {

// The ruled patch between two quadratic curves: points 0 to 2 are curve A, 3 to 5 curve B.
class BezierCylinder2 : public BezierCylinder {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 2;
  static constexpr int32_t CONTROL_POINTS = 6;

  // Degree 0 and no indices, for the stream factory.
  BezierCylinder2();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierCylinder2(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierCylinder2() override;

 public:
  bool Tessellate(int32_t level, const Vector3f* positions, const ColorRGB* colors,
                  const Vector2f* texture_coordinates, int32_t control_quantity, TriMesh& target,
                  int32_t& vertex_offset, int32_t& triangle_offset) override;

  static bool RegisterStreamFactory();

 private:
  // The vertices of a checked tessellation.
  void Write(int32_t level, const PatchOutput& out) const;
};

namespace {
[[maybe_unused]] const bool g_bezier_cylinder2_registered = BezierCylinder2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
