#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/surfaces/bezier_patch_family.h"

namespace zel {

namespace bezier {
struct CylinderSetup;
}  // namespace bezier

// The ruled patches between two curves: at level L (b = 2^L) and cylinder level c
// (cc = 2^c) cc + 1 rows of b + 1 vertices and 2 cc b triangles. The cylinder level is stored
// with the patch; the tessellation level only cuts the curves. The counts and the index list
// also refuse a refused cylinder level.
class BezierCylinder : public BezierPatchFamily<BezierCylinder> {
 public:
  static const TypeRecord TYPE;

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

  int32_t GetCylinderLevel() const { return m_cylinder_level; }
  void SetCylinderLevel(int32_t level) { m_cylinder_level = level; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  // The levels and the corners with their first derivatives of the ruled patch of `degree`:
  // curve A points 0 to degree, curve B degree + 1 to 2 degree + 1 (checked by PrepareOutput).
  void SetUpCorners(int32_t level, int32_t degree, const Vector3f* control_positions,
                    bezier::CylinderSetup& setup) const;

 private:
  friend class BezierPatchFamily<BezierCylinder>;

  // The counts at the level in 64 bits; false when they are refused.
  bool Counts(int32_t level, int64_t& vertices, int64_t& triangles) const;
  // The cc x b grid cells.
  void WriteTriangles(int32_t* out, int32_t level, int32_t first_vertex) const;

  int32_t m_cylinder_level = 0;
};

namespace {
[[maybe_unused]] const bool g_bezier_cylinder_registered = BezierCylinder::RegisterStreamFactory();
}  // namespace

}  // namespace zel
