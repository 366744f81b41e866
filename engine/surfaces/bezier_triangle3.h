#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_triangle.h"

namespace zel {

// The cubic triangular patch: control points in rows of 4, 3, 2 and 1 of growing t, each row
// of growing s.
class BezierTriangle3 : public BezierTriangle {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 3;
  static constexpr int32_t CONTROL_POINTS = 10;

  // Degree 0 and no indices, for the stream factory.
  BezierTriangle3();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierTriangle3(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierTriangle3() override;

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
[[maybe_unused]] const bool g_bezier_triangle3_registered = BezierTriangle3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
