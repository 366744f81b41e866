/*
 * Implements a binary space partition node with one plane in model space, moved into world space
 * by the world-state update. Draw orders the two children by the camera's side of that plane.
 * GetContainingNode walks down the planes toward a point. Both read the world plane, so the world
 * state must be updated first.
 */
#include "engine/scene/bsp_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord BspNode::TYPE("BspNode", &Node::TYPE);

bool BspNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelBspNode", FactoryEntry{&CreateFromStreamOf<BspNode>, &CreateNothing});
  return false;
}

BspNode::BspNode() : Node(3, 0) {}

BspNode::~BspNode() = default;

const TypeRecord& BspNode::GetTypeRecord() const { return TYPE; }

template <class Fields>
void BspNode::StreamFields(Fields& f) {
  f.Value(m_model_plane);
}

void BspNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void BspNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t BspNode::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

int32_t BspNode::GetMemorySize() const { return SpatialMemorySizePlus(64); }

std::unique_ptr<TextTree> BspNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BspNode>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  return tree;
}

void BspNode::UpdateWorldState(float time) { UpdateBspWorldState(time); }

void BspNode::UpdateBspWorldState(float time) {
  UpdateNodeWorldState(time);
  // For a model plane n.x = c and world points y = sRx + T, the world plane is (Rn).y = cs +
  // (Rn).T. With R = I, n = (0,1,0), c = 2, s = 3 and T = (0,5,0), the model plane y = 2 becomes y
  // = 11.
  const Vector3f normal = Matrix3f::Transform(GetWorldRotate(), m_model_plane.Normal);
  m_world_plane.Normal = normal;
  m_world_plane.Constant =
      m_model_plane.Constant * GetWorldScale() + Vector3f::Dot(normal, GetWorldTranslate());
}

void BspNode::Draw(Renderer& renderer) {
  Pointer<Camera> camera = renderer.GetCamera();
  if (!camera) return;
  Pointer<Spatial> positive = GetPositiveChild();
  Pointer<Spatial> negative = GetNegativeChild();
  const float side =
      Vector3f::Dot(m_world_plane.Normal, camera->GetLocation()) - m_world_plane.Constant;
  const float slope = Vector3f::Dot(m_world_plane.Normal, camera->GetDirection());
  const float corner = camera->GetCornerCosSquared();
  // A camera on the plane takes the side it looks into.
  const bool on_positive_side = side > 0.0f || (side == 0.0f && slope >= 0.0f);
  // The near child is on the camera's side. The far one is drawn first and the near one last, so
  // the near side's geometry is drawn over the far side's.
  Spatial* near_child = on_positive_side ? positive.Get() : negative.Get();
  Spatial* far_child = on_positive_side ? negative.Get() : positive.Get();
  // This is the slope toward the far side. On the positive side that means moving against the
  // normal, so the sign flips: slope 0.5 there gives -0.5.
  const float slope_into_far = on_positive_side ? -slope : slope;
  if (far_child && slope_into_far >= corner) far_child->Draw(renderer);
  if (near_child) near_child->Draw(renderer);
}

BspNode* BspNode::GetContainingNode(const Vector3f& point) {
  BspNode* node = this;
  while (true) {
    Pointer<Spatial> positive = node->GetPositiveChild();
    Pointer<Spatial> negative = node->GetNegativeChild();
    if (!positive && !negative) return node;
    const Plane& plane = node->m_world_plane;
    // A point exactly on a plane goes to the positive side.
    const bool on_positive_side = Vector3f::Dot(plane.Normal, point) - plane.Constant >= 0.0f;
    Spatial* next = on_positive_side ? positive.Get() : negative.Get();
    node = static_cast<BspNode*>(Object::CastTo(next, TYPE));
    // When CastTo gives null for the chosen child, the walk ends with null rather than a leaf.
    if (!node) return nullptr;
  }
}

}  // namespace zel
