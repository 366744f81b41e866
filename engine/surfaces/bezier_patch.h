#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/object.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/surfaces/patch_output.h"

namespace zel {

class TriMesh;

// One curved piece of a BezierMesh: a degree and indices into the mesh's control-point arrays
// (positions, and optionally colours and texture coordinates). The families fix the parameter
// grid and the triangle order; the concrete classes tessellate.
class BezierPatch : public Object {
 public:
  static const TypeRecord TYPE;

  // Levels above this one give counts that do not fit the 32-bit data model.
  static constexpr int32_t MAX_LEVEL = 15;

  enum PatchType : int32_t { TRIANGLE = 0, RECTANGLE = 1, CYLINDER = 2 };

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  BezierPatch();
  // Takes the indices over; the index quantity is their count.
  BezierPatch(int32_t degree, std::vector<int32_t> indices);
  ~BezierPatch() override;

 public:
  // Own virtual operations, after Object's, in this order.
  virtual int32_t GetPatchType() const = 0;
  // Writes the patch's triangles at the triangle offset and its vertices (positions, and the
  // normals, colours and texture coordinates the target carries and the controls give) at the
  // vertex offset of the target triangle list. Writes nothing and answers false when the level
  // is refused, the indices do not fit `control_quantity` (the entries every given control
  // array holds) or the target lacks room; both offsets advance by the patch's counts always.
  virtual bool Tessellate(int32_t level, const Vector3f* positions, const ColorRGB* colors,
                          const Vector2f* texture_coordinates, int32_t control_quantity,
                          TriMesh& target, int32_t& vertex_offset, int32_t& triangle_offset) = 0;
  // Vertices and triangles that Tessellate produces at the level; 0 for a refused level.
  virtual int32_t GetVertexQuantity(int32_t level) const = 0;
  virtual int32_t GetTriangleQuantity(int32_t level) const = 0;

  int32_t GetDegree() const { return m_degree; }
  int32_t GetIndexQuantity() const { return m_index_quantity; }
  const std::vector<int32_t>& GetIndices() const { return m_indices; }

  // True when `vertices` positions and `triangles` list triangles fit 32-bit counts and byte
  // sizes (12 bytes a position, 12 bytes of indices a triangle).
  static bool CountsFit(int64_t vertices, int64_t triangles);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  // Checks everything Tessellate reads and writes before it touches anything: the level (as
  // GetVertexQuantity answers it), an index quantity of exactly `control_points`, every index
  // within `control_quantity`, and room in the target for the patch's vertices and triangles.
  bool PrepareOutput(int32_t level, int32_t control_points, const Vector3f* positions,
                     const ColorRGB* colors, const Vector2f* texture_coordinates,
                     int32_t control_quantity, TriMesh& target, int32_t vertex_offset,
                     int32_t triangle_offset, PatchOutput& output) const;
  // Index k of the patch (checked by PrepareOutput).
  int32_t ControlIndex(int32_t k) const { return m_indices[static_cast<size_t>(k)]; }
  // Adds the patch's counts to the offsets; an offset the count would carry past 32 bits
  // stays as it is (the mesh sums its counts in 64 bits and never gets there).
  static void AdvanceOffsets(int32_t& vertex_offset, int32_t& triangle_offset, int32_t vertices,
                             int32_t triangles);

 private:
  int32_t m_degree = 0;
  int32_t m_index_quantity = 0;
  std::vector<int32_t> m_indices;
};

namespace {
[[maybe_unused]] const bool g_bezier_patch_registered = BezierPatch::RegisterStreamFactory();
}  // namespace

}  // namespace zel
