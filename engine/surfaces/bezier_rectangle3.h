#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_rectangle.h"

namespace zel {

// The bicubic rectangular patch: a 4 x 4 net, point 4r + c at column c along u and row r
// along v.
class BezierRectangle3 : public BezierRectangle {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t DEGREE = 3;
  static constexpr int32_t CONTROL_POINTS = 16;

  // Degree 0 and no indices, for the stream factory.
  BezierRectangle3();
  // Takes the indices over (CONTROL_POINTS of them; another count is kept and the tessellation
  // refuses it).
  explicit BezierRectangle3(std::vector<int32_t> indices);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BezierRectangle3() override;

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
[[maybe_unused]] const bool g_bezier_rectangle3_registered = BezierRectangle3::RegisterStreamFactory();
}  // namespace

}  // namespace zel
