#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_patch.h"

namespace zel {

// The ruled patches between two curves: at level L (b = 2^L) and cylinder level c
// (cc = 2^c) cc + 1 rows of b + 1 vertices and 2 cc b triangles. The cylinder level is stored
// with the patch; the tessellation level only cuts the curves.
class BezierCylinder : public BezierPatch {
 public:
  static const TypeRecord TYPE;

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  BezierCylinder();
  // Cylinder level 0.
  BezierCylinder(int32_t degree, std::vector<int32_t> indices);
  ~BezierCylinder() override;

 public:
  int32_t GetPatchType() const override;
  // 0 also for a refused cylinder level.
  int32_t GetVertexQuantity(int32_t level) const override;
  int32_t GetTriangleQuantity(int32_t level) const override;

  // Writes the triangles of the level and the cylinder level into the target's index list from
  // entry 3 x triangle offset on, each corner plus `first_vertex`, and advances the offset;
  // false (nothing written) for refused levels or an index list without room.
  bool BuildIndices(TriMesh& target, int32_t level, int32_t first_vertex,
                    int32_t& triangle_offset) const;

  int32_t GetCylinderLevel() const { return m_cylinder_level; }
  void SetCylinderLevel(int32_t level) { m_cylinder_level = level; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  // The counts at the level in 64 bits; false when they are refused.
  bool Counts(int32_t level, int64_t& vertices, int64_t& triangles) const;

  int32_t m_cylinder_level = 0;
};

namespace {
[[maybe_unused]] const bool g_bezier_cylinder_registered = BezierCylinder::RegisterStreamFactory();
}  // namespace

}  // namespace zel
