#pragma once

#include <cstdint>

#include "engine/foundation/plane.h"
#include "engine/scene/node.h"

namespace zel {

// A node whose children are separated by a plane. It draws them back to front for the camera
// and answers which leaf of the tree below it holds a point. Slot 0 is the positive side (the
// one the normal points into), slot 2 the negative side; slot 1 is carried like any child but
// never drawn or searched by the BSP passes.
class BspNode : public Node {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t POSITIVE_CHILD = 0;
  static constexpr int32_t THIRD_CHILD = 1;
  static constexpr int32_t NEGATIVE_CHILD = 2;

  BspNode();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~BspNode() override;

 public:
  // The far side first, and only when the view slope into it reaches the camera's corner value
  // (GetCornerCosSquared); then the camera's side. Children are drawn directly
  // (force-cull is not consulted); slot 1 and the node's own effects are not drawn.
  void Draw(Renderer& renderer) override;
  // Node's world update, then the world plane from the model plane and the world triple.
  void UpdateWorldState(float time) override;

  Pointer<Spatial> GetPositiveChild() const { return GetChild(POSITIVE_CHILD); }
  Pointer<Spatial> GetNegativeChild() const { return GetChild(NEGATIVE_CHILD); }
  // The leaf below this node that holds the world point (a node with neither side is a leaf);
  // null when the descent meets an empty side or a child that is not a BSP node. No reference
  // is added to the result.
  BspNode* GetContainingNode(const Vector3f& point);

  const Plane& GetModelPlane() const { return m_model_plane; }
  void SetModelPlane(const Plane& plane) { m_model_plane = plane; }
  const Plane& GetWorldPlane() const { return m_world_plane; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  // The BSP node's own world update, for subclasses that extend it.
  void UpdateBspWorldState(float time);

 private:
  Plane m_model_plane;
  Plane m_world_plane;  // zero until the first world update
};

namespace {
[[maybe_unused]] const bool g_bsp_node_registered = BspNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
