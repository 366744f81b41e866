#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_rectangle.h"

namespace zel {

// The biquadratic rectangular patch: a 3 x 3 net, point 3r + c at column c along u and row r
// along v.
class BezierRectangle2 : public BezierRectangle {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 2;
  static constexpr int32_t CONTROL_POINTS = 9;

  // Degree 0 and no indices, for the stream factory.
  BezierRectangle2();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierRectangle2(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierRectangle2() override;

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
[[maybe_unused]] const bool g_bezier_rectangle2_registered = BezierRectangle2::RegisterStreamFactory();
}  // namespace

}  // namespace zel
