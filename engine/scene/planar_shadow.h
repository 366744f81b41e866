#pragma once

#include <cstdint>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/light.h"
#include "engine/scene/node.h"

namespace zel {

// A node that casts an object's shadow from a light onto a plane through the renderer's shadow
// pass. Plane and caster live elsewhere in the hierarchy and stay force-culled while linked
// here, so only this node draws them. Its own child slots are never drawn.
class PlanarShadow : public Node {
 public:
  static const TypeRecord TYPE;

  PlanarShadow();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // Plane and caster get their own force-cull flags back.
  ~PlanarShadow() override;

 public:
  // The Node search, then the caster, then the light (each unless the search met it before);
  // the plane is not searched.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  // The Node links, then the counted references that can lead back to this node.
  void ListLoopLinks(std::vector<Object*>& links) override;
  void CutLoopLinks(const LoopTest& on_loop) override;
  // The renderer's shadow pass; without a plane the caster alone, and without a light that
  // casts (none, or an ambient one) plane and caster without a shadow.
  void Draw(Renderer& renderer) override;
  // The plane's bound merged with the caster's; the child slots do not count.
  void UpdateWorldBound() override;
  // As Node, then lets go of a linked object that is this node or one of its ancestors.
  void UpdateWorldState(float time) override;

  Spatial* GetPlane() const { return m_plane.Get(); }
  Spatial* GetCaster() const { return m_caster.Get(); }
  Light* GetLight() const { return m_light.Get(); }
  // False (nothing held) for this node or one of its ancestors, which would draw itself.
  bool SetPlane(Spatial* plane) { return m_plane.Set(*this, plane); }
  bool SetCaster(Spatial* caster) { return m_caster.Set(*this, caster); }
  void SetLight(Light* light) { m_light = light; }

  Vector3f Normal;
  Vector3f PointOnPlane;
  int32_t StencilValue = 0;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  CulledReference m_plane;
  CulledReference m_caster;
  Pointer<Light> m_light;
  bool m_drawing = false;
};

namespace {
[[maybe_unused]] const bool g_planar_shadow_registered = PlanarShadow::RegisterStreamFactory();
}  // namespace

}  // namespace zel
