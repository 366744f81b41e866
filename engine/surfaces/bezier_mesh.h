#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/geometry.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/bezier_patch.h"

namespace zel {

// A drawable set of Bezier patches sharing one set of control points: the Geometry part holds
// the control positions, colours and unit-0 texture coordinates; the surface is an inner
// triangle mesh that every patch tessellates into at the mesh's level. Drawing, render states
// and world placement are handed on to the inner mesh.
class BezierMesh : public Geometry {
 public:
  static const TypeRecord TYPE;

  // No patches, no inner mesh, level 0 (for the stream factory).
  BezierMesh();
  // Control data as given (colours and texture coordinates may be null or empty); takes the
  // patches over and tessellates them at level 0 into a new inner mesh, which carries normals
  // when `normals` is set and colours and texture coordinates when the controls have them.
  BezierMesh(int32_t vertex_quantity, SmartVector3fDataContainer* positions, bool normals,
             SmartColorRGBDataContainer* colors, SmartVector2fDataContainer* texture_coordinates,
             std::vector<Pointer<BezierPatch>> patches);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~BezierMesh() override;

 public:
  // This object and its render states, then each patch, then the inner mesh.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  // Appends one BezierMeshPickHit per inner triangle the world-space ray meets, in patch and
  // triangle order; nothing when the ray misses the world bound.
  void Pick(const Vector3f& origin, const Vector3f& direction,
            std::vector<std::unique_ptr<PickHit>>& hits) override;
  void Draw(Renderer& renderer) override;
  // Geometry's update, then the world placement is copied into the inner mesh.
  void UpdateWorldState(float time) override;
  void UpdateWorldBound() override;
  void UpdateRenderState(RenderStateStack& stack) override;
  // The inner mesh carries the normals.
  void ComputeNormals() override;

  // Tessellates every patch at the level into the inner mesh, resized to their counts. False
  // (nothing changed) for a level that a patch refuses or whose total counts do not fit 32 bits.
  bool SetLevel(int32_t level);

  int32_t GetLevel() const { return m_level; }
  int32_t GetPatchQuantity() const { return static_cast<int32_t>(m_patches.size()); }
  // Patch i, or null outside the patches (or for a stored patch that did not resolve).
  BezierPatch* GetPatch(int32_t i) const;
  TriMesh* GetMesh() const { return m_mesh.Get(); }

  static bool RegisterStreamFactory();

 private:
  std::vector<Pointer<BezierPatch>> m_patches;
  Pointer<TriMesh> m_mesh;
  int32_t m_level = 0;
};

namespace {
[[maybe_unused]] const bool g_bezier_mesh_registered = BezierMesh::RegisterStreamFactory();
}  // namespace

}  // namespace zel
