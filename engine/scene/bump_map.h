#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/light.h"
#include "engine/scene/node.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"

namespace zel {

class TriMesh;

// A node that lights one mesh per pixel with a normal map through the renderer's bump pass,
// which draws the mesh with the tangent-space light direction as its vertex colours. The mesh
// lives elsewhere in the hierarchy and stays force-culled while linked here. Its own child slots
// are never drawn.
class BumpMap : public Node {
 public:
  static const TypeRecord TYPE;

  BumpMap();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // The object gets its own force-cull flag back.
  ~BumpMap() override;

 public:
  // The Node search, then normal map, texture states, light and blending state; the object is
  // not searched.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  // The Node links, then the counted references that can lead back to this node.
  void ListLoopLinks(std::vector<Object*>& links) override;
  void CutLoopLinks(const LoopTest& on_loop) override;
  // The renderer's bump pass on the object.
  void Draw(Renderer& renderer) override;
  // The object's bound.
  void UpdateWorldBound() override;
  // As Node, then lets go of a linked object that is this node or one of its ancestors.
  void UpdateWorldState(float time) override;

  // Writes the light direction of every vertex of `mesh`, in its tangent space and packed into
  // 0..1, into `colors` (`count` entries, one a vertex). False, and `colors` untouched, when
  // the mesh's positions, normals or unit-0 coordinates do not cover `count` vertices or the
  // light gives no direction. Corners whose tangent cannot be found get (0, 0, 1); triangles
  // naming a vertex outside the arrays are skipped.
  bool ComputeLightVectors(const TriMesh& mesh, ColorRGB* colors, int32_t count) const;

  Spatial* GetObject() const { return m_object.Get(); }
  // False (nothing held) for this node or one of its ancestors, which would draw itself.
  bool SetObject(Spatial* object) { return m_object.Set(*this, object); }

  Pointer<Texture> NormalMap;
  Pointer<TextureState> FirstTextureState;
  Pointer<TextureState> SecondTextureState;
  Pointer<Light> LightSource;
  Pointer<BlendingState> Blending;
  uint8_t Modulated = 0;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  CulledReference m_object;
  bool m_drawing = false;
};

namespace {
[[maybe_unused]] const bool g_bump_map_registered = BumpMap::RegisterStreamFactory();
}  // namespace

}  // namespace zel
