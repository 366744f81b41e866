#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"
#include "engine/scene/node.h"

namespace zel {

// A node that turns its children about its up (model Y) axis toward the camera at drawing time.
// Its children's world update is deferred from the update pass to the draw.
class BillboardNode : public Node {
 public:
  static const TypeRecord TYPE;

  BillboardNode();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;

 protected:
  ~BillboardNode() override;

 public:
  // Turns toward the renderer's camera, then draws every child.
  void Draw(Renderer& renderer) override;
  // Stores the time and recomputes the bound only.
  void UpdateWorldState(float time) override;

  // Computes the world triple anew and turns it toward the camera location; then updates the
  // children at the stored time. False (nothing turned or updated) when the camera lies on the
  // node's up axis.
  bool OrientTo(const Vector3f& camera_location);

  static bool RegisterStreamFactory();

 private:
  float m_billboard_time = -3.4028235e38f;
};

namespace {
[[maybe_unused]] const bool g_billboard_node_registered = BillboardNode::RegisterStreamFactory();
}  // namespace

}  // namespace zel
