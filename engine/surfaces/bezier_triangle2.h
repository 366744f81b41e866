#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_triangle.h"

namespace zel {

// The quadratic triangular patch: control points in rows of 3, 2 and 1 of growing t, each row
// of growing s.
class BezierTriangle2 : public BezierTriangle {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 2;
  static constexpr int32_t CONTROL_POINTS = 6;

  // Degree 0 and no indices, for the stream factory.
  BezierTriangle2();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierTriangle2(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierTriangle2() override;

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
[[maybe_unused]] const bool g_bezier_triangle2_registered = BezierTriangle2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
