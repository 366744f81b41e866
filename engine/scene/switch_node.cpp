/*
 * Makes a node that draws and picks only one child, chosen by the stored index, where -1 means
 * none. After Node's own fields, the index is the only value it streams, and it is kept as read.
 * Draw and Pick both reach the child through GetChild and act only on a non-null answer, so the
 * other children are never drawn or picked here.
 */
#include "engine/scene/switch_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord SwitchNode::TYPE("SwitchNode", &Node::TYPE);

bool SwitchNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelSwitchNode",
                       FactoryEntry{&CreateFromStreamOf<SwitchNode>, &CreateNothing});
  return false;
}

SwitchNode::SwitchNode() : Node(1, 1) {}

SwitchNode::~SwitchNode() = default;

const TypeRecord& SwitchNode::GetTypeRecord() const { return TYPE; }

template <class Fields>
void SwitchNode::StreamFields(Fields& f) {
  // The active index is the only field this class adds to the stream.
  f.Value(m_active_child);
}

void SwitchNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void SwitchNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t SwitchNode::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

int32_t SwitchNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> SwitchNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SwitchNode>, TYPE);
  // One line and one child: the header, then the Node part collapsed; the active index is not
  // shown.
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  return tree;
}

void SwitchNode::Pick(const Vector3f& origin, const Vector3f& direction,
                      std::vector<std::unique_ptr<PickHit>>& hits) {
  // With no active child, the ray test is skipped as well.
  if (m_active_child == SN_INVALID_CHILD) return;
  // The bound test comes first, so a ray that misses the whole node never reaches the child.
  if (!TestRaySphere(GetWorldBound(), direction, origin)) return;
  // Only the active child is picked; another child crossed by the ray adds no hit.
  if (Pointer<Spatial> child = GetChild(m_active_child)) child->Pick(origin, direction, hits);
}

// Draw adds nothing of its own, so a subclass can reuse DrawActiveChild.
void SwitchNode::Draw(Renderer& renderer) { DrawActiveChild(renderer); }

void SwitchNode::DrawActiveChild(Renderer& renderer) {
  if (m_active_child == SN_INVALID_CHILD) return;
  // GetChild answers null for an index outside the array, whatever the stream stored.
  if (Pointer<Spatial> child = GetChild(m_active_child)) DrawIfVisible(child.Get(), renderer);
}

}  // namespace zel
