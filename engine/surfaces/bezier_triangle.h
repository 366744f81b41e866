#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_patch.h"

namespace zel {

// The triangular patches: at level L (b = 2^L) rows of b + 1, b, ..., 1 vertices and b^2
// triangles.
class BezierTriangle : public BezierPatch {
 public:
  static const TypeRecord TYPE;

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  BezierTriangle();
  BezierTriangle(int32_t degree, std::vector<int32_t> indices);
  ~BezierTriangle() override;

 public:
  int32_t GetPatchType() const override;
  int32_t GetVertexQuantity(int32_t level) const override;
  int32_t GetTriangleQuantity(int32_t level) const override;

  // Writes the level's triangles into the target's index list from entry 3 x triangle offset
  // on, each corner plus `first_vertex`, and advances the offset; false (nothing written) for
  // a refused level or an index list without room.
  bool BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                    int32_t& triangle_offset) const;

  static bool RegisterStreamFactory();

 private:
  // The counts at the level in 64 bits; false when they are refused.
  static bool Counts(int32_t level, int64_t& vertices, int64_t& triangles);
};

namespace {
[[maybe_unused]] const bool g_bezier_triangle_registered = BezierTriangle::RegisterStreamFactory();
}  // namespace

}  // namespace zel
