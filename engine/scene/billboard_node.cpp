/*
 * Implements a node that turns about its model Y axis to face the camera. UpdateWorldState only
 * stores the time and refreshes the bound. Draw calls OrientTo, which rebuilds the world rotation
 * and the 4x4 transform with the turn, then updates each child at the stored time before the
 * children are drawn.
 */
#include "engine/scene/billboard_node.h"

#include <cmath>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord BillboardNode::TYPE("BillboardNode", &Node::TYPE);

bool BillboardNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelBillboardNode",
                       FactoryEntry{&CreateFromStreamOf<BillboardNode>, &CreateNothing});
  return false;
}

BillboardNode::BillboardNode() : Node(1, 1) {}

BillboardNode::~BillboardNode() = default;

const TypeRecord& BillboardNode::GetTypeRecord() const { return TYPE; }

int32_t BillboardNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> BillboardNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BillboardNode>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  return tree;
}

void BillboardNode::UpdateWorldState(float time) {
  m_billboard_time = time;
  UpdateWorldBound();
}

void BillboardNode::Draw(Renderer& renderer) {
  Pointer<Camera> camera = renderer.GetCamera();
  // Without a camera, neither the turn nor the children are drawn.
  if (!camera) return;
  // A false result from OrientTo still draws the children with their earlier state.
  OrientTo(camera->GetLocation());
  DrawChildren(renderer);
}

bool BillboardNode::OrientTo(const Vector3f& camera_location) {
  // The placement under the parent's frame, before the turn.
  const Matrix3f local_rotate = ComposeWorldTriple();
  const Matrix3f world_rotate = GetWorldRotate();
  const Vector3f world_translate = GetWorldTranslate();
  const float world_scale = GetWorldScale();

  // A node scaled to nothing has no model space to turn in.
  if (world_scale == 0.0f) return false;
  // The camera in the node's model space.
  const Vector3f m = Vector3f::Scale(
      Matrix3f::TransposeTransform(world_rotate,
                                   Vector3f::Subtract(camera_location, world_translate)),
      1.0f / world_scale);
  // Only the X and Z parts count, since the turn is about Y. A camera at model (3, 7, 4) gives l =
  // 25, root 5, c = 0.8 and s = 0.6.
  const float l = m.X * m.X + m.Z * m.Z;
  // A camera straight above or below the node gives no horizontal direction to turn toward.
  if (l < EPSILON) return false;
  const float root = std::sqrt(l);
  const float c = m.Z / root;
  const float s = m.X / root;
  // A rotation about Y that carries the model Z axis onto (s, 0, c), the camera's horizontal
  // direction.
  const Matrix3f turn(c, 0.0f, s, 0.0f, 1.0f, 0.0f, -s, 0.0f, c);
  SetWorldRotate(Matrix3f::Multiply(world_rotate, turn));

  // The children compose their frames from the 4x4 world transform: the node's own placement
  // under its parent's frame, with the turn after the local rotation.
  Matrix4f world = Matrix4f::IDENTITY;
  world.m[0][3] = GetLocalTranslate().X;
  world.m[1][3] = GetLocalTranslate().Y;
  world.m[2][3] = GetLocalTranslate().Z;
  // Translation times (local rotation times turn), with the parent's world transform multiplied on
  // the left when there is a parent.
  world = Matrix4f::Multiply(world,
                             Matrix4f::FromMatrix3(Matrix3f::Multiply(local_rotate, turn)));
  if (const Spatial* parent = GetParent()) {
    world = Matrix4f::Multiply(parent->GetWorldTransform(), world);
  }
  Matrix4f::ApplyRotatedScale(world, GetLocalScaleRotate(), GetLocalScale());
  SetWorldTransform(world);
  ComposeRenderTransform();

  for (int32_t i = 0; i < GetQuantity(); ++i) {
    Pointer<Spatial> child = GetChild(i);
    if (!child) continue;
    // Children get their world update here rather than in the update pass, at the time
    // UpdateWorldState stored.
    child->UpdateWorldState(m_billboard_time);
    child->UpdateWorldBound();
  }
  return true;
}

}  // namespace zel
