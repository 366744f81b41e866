#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_cylinder.h"

namespace zel {

// The ruled patch between two cubic curves: points 0 to 3 are curve A, 4 to 7 curve B.
class BezierCylinder3 : public BezierCylinder {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 3;
  static constexpr int32_t CONTROL_POINTS = 8;

  // Degree 0 and no indices, for the stream factory.
  BezierCylinder3();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierCylinder3(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierCylinder3() override;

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
[[maybe_unused]] const bool g_bezier_cylinder3_registered = BezierCylinder3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
