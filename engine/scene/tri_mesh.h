#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/geometry.h"
#include "engine/scene/smart_int_data_container.h"

namespace zel {

// The geometry the scenes are made of: vertices joined into triangles by an index container,
// with an optional smoothing group per triangle from which the mesh computes its own normals
// (through one table per triangle listing the vertices its face normal is added to). The
// tables, and the normals the mesh makes, come out of the document's memory before they are
// made: meshes share their containers by reference, so a few stored records could otherwise
// build tables for the same large set many times over.
class TriMesh : public Geometry {
 public:
  static const TypeRecord TYPE;

  // The OpenGL primitive numbers; the mesh's own algorithms handle TRIANGLES and
  // TRIANGLE_STRIP and do nothing for the others.
  enum PrimitiveType : int32_t {
    POINTS = 0,
    LINES = 1,
    LINE_LOOP = 2,
    LINE_STRIP = 3,
    TRIANGLES = 4,
    TRIANGLE_STRIP = 5,
    TRIANGLE_FAN = 6,
    QUADS = 7,
    QUAD_STRIP = 8,
    POLYGON = 9,
  };

  // An empty TRIANGLES mesh with empty index and smoothing-group containers.
  TriMesh();
  // The Geometry data part (no shader constants), then indices and groups as given (null stays
  // null); primitive type TRIANGLES.
  TriMesh(int32_t vertex_quantity, SmartVector3fDataContainer* vertices,
          SmartVector3fDataContainer* normals, SmartColorRGBDataContainer* colors,
          SmartVector2fDataContainer* texture0, int32_t triangle_quantity,
          SmartIntDataContainer* indices, SmartVector2fDataContainer* texture1,
          SmartVector2fDataContainer* texture2, SmartVector2fDataContainer* texture3,
          SmartVector2fDataContainer* bump_texture, VertexShader* vertex_shader,
          PixelShader* pixel_shader, SmartIntDataContainer* smoothing_groups);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  // A mesh with smoothing groups registers no normal container of its own and is saved
  // without its normal reference: its normals are computed again after the load.
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~TriMesh() override;

 public:
  // A new mesh sharing every container of this one (shader constants, tables, placement and
  // states are not copied).
  Object* Clone() override;
  // Builds the tables and the normals of a mesh with groups and without normals.
  void PostLoad() override;

  // Appends one TriMeshPickHit per triangle the world-space ray meets, in triangle order.
  void Pick(const Vector3f& origin, const Vector3f& direction,
            std::vector<std::unique_ptr<PickHit>>& hits) override;
  void Draw(Renderer& renderer) override;

  // Sums the unnormalised face vectors of the triangles that list each vertex; only for
  // meshes with smoothing groups. Builds the tables first when their count has changed; while
  // they, or the normals it would make, find no room it computes nothing (the mesh keeps the
  // normals it has, or none) and asks again at the next call, which costs a take, not a build.
  void ComputeNormals() override;
  // Geometry's choice, then STATIC for a non-empty index container.
  void SelectBufferUsage() override;

  // Own virtual operations, after Geometry's, in this order.
  // One table per triangle saying where its face normal goes, ended by -1: a corner (a vertex
  // index) for a triangle in group 0, else one key a corner (stored as -2 - key) standing for
  // every vertex at the corner's position in the triangle's group. Frees what an earlier build
  // made first; builds nothing (no tables, no keys) when the document's memory has no room.
  virtual void BuildPrimitiveTables();
  // Empties every table and frees the keys and their sums, giving back their memory; the list
  // keeps its length.
  virtual void FreePrimitiveTables();

  // Geometry::Reallocate, then new zeroed indices (3 per triangle, or quantity + 2 for a strip)
  // and smoothing groups; a quantity of 0 or less keeps the groups and leaves no indices.
  void Reallocate(int32_t vertex_quantity, int32_t triangle_quantity);
  // The corners of triangle i; false (nothing written) for another primitive type or when the
  // index container does not hold them. The corner values themselves are not checked.
  bool GetTriangleIndices(int32_t i, int32_t& i0, int32_t& i1, int32_t& i2) const;

  // The ray-triangle test of the picking, for both windings; the results are written only on
  // a hit (hit point = origin + t x direction = b0 V0 + b1 V1 + b2 V2).
  static bool TestRayTriangle(const Vector3f& origin, const Vector3f& direction, const Vector3f& v0,
                              const Vector3f& v1, const Vector3f& v2, float& t, float& b0,
                              float& b1, float& b2);

  int32_t GetPrimitiveType() const { return m_primitive_type; }
  void SetPrimitiveType(int32_t type) { m_primitive_type = type; }
  int32_t GetTriangleQuantity() const { return m_triangle_quantity; }
  void SetTriangleQuantity(int32_t quantity) { m_triangle_quantity = quantity; }
  SmartIntDataContainer* GetIndexContainer() const { return m_indices.Get(); }
  void SetIndexContainer(SmartIntDataContainer* indices);
  SmartIntDataContainer* GetSmoothingGroups() const { return m_smoothing_groups.Get(); }
  void SetSmoothingGroups(SmartIntDataContainer* groups);
  // The normal tables, one entry per triangle (empty entries for degenerate triangles); see
  // BuildPrimitiveTables.
  const std::vector<std::unique_ptr<int32_t[]>>& GetPrimitiveTables() const { return m_tables; }
  // What the tables with their keys and sums, and the normals the mesh made, take of the
  // document's memory.
  int64_t GetHeldBytes() const { return m_table_memory.Held() + m_normal_memory.Held(); }

  // The name of a primitive type, or null outside 0 to 9.
  static const char* PrimitiveTypeName(int32_t type);

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  bool HasSmoothingGroups() const;
  // Tables the build makes: one per triangle that has its corners and a group value.
  int32_t TableCount() const;
  // The vertices whose positions the vertex container really holds: the stored quantity
  // bounded by the container, 0 without one.
  int32_t UsableVertexCount() const;

  int32_t m_primitive_type = TRIANGLES;
  int32_t m_triangle_quantity = 0;
  Pointer<SmartIntDataContainer> m_indices;
  Pointer<SmartIntDataContainer> m_smoothing_groups;
  std::vector<std::unique_ptr<int32_t[]>> m_tables;
  // Built with the tables: each vertex's key (-1 for a key no table names) and room for one
  // face-vector sum a key.
  std::vector<int32_t> m_vertex_keys;
  std::vector<Vector3f> m_key_sums;
  // The tables, keys and sums; the normals the mesh made apart, as they stay when the tables
  // go.
  EffectMemory m_table_memory;
  EffectMemory m_normal_memory;
};

namespace {
[[maybe_unused]] const bool g_tri_mesh_registered = TriMesh::RegisterStreamFactory();
}  // namespace

}  // namespace zel
