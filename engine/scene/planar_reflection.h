#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"
#include "engine/scene/culled_reference.h"
#include "engine/scene/node.h"

namespace zel {

// A node that mirrors an object in a plane through the renderer's reflection pass. Plane and
// reflected object live elsewhere in the hierarchy and stay force-culled while linked here, so
// only this node's pass draws them. Its own child slots are never drawn.
class PlanarReflection : public Node {
 public:
  static const TypeRecord TYPE;

  PlanarReflection();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  // Plane and reflected object get their own force-cull flags back.
  ~PlanarReflection() override;

 public:
  // The Node search, then the reflected object (unless the search met it before); the plane is
  // not searched.
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;
  // The Node links, then the counted references that can lead back to this node.
  void ListLoopLinks(std::vector<Object*>& links) override;
  void CutLoopLinks(const LoopTest& on_loop) override;
  // The renderer's reflection pass; without a plane, the reflected object alone.
  void Draw(Renderer& renderer) override;
  // The plane's bound merged with the reflected object's; the child slots do not count.
  void UpdateWorldBound() override;
  // As Node, then lets go of a linked object that is this node or one of its ancestors.
  void UpdateWorldState(float time) override;

  Spatial* GetPlane() const { return m_plane.Get(); }
  Spatial* GetReflectedObject() const { return m_reflected.Get(); }
  // False (nothing held) for this node or one of its ancestors, which would draw itself.
  bool SetPlane(Spatial* plane) { return m_plane.Set(*this, plane); }
  bool SetReflectedObject(Spatial* object) { return m_reflected.Set(*this, object); }

  float Reflectance = 0.0f;
  Vector3f Normal;
  Vector3f PointOnPlane;
  int32_t StencilValue = 0;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  CulledReference m_plane;
  CulledReference m_reflected;
  bool m_drawing = false;
};

namespace {
[[maybe_unused]] const bool g_planar_reflection_registered =
    PlanarReflection::RegisterStreamFactory();
}  // namespace

}  // namespace zel
