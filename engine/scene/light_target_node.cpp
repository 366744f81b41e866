/*
 * Ties one Light to a scene node and, on each world update, hands the node's world transform to
 * the light as its target. Stream passes (load, link, register, save, disk size) run the Node
 * fields first and then the single light link through the shared StreamFields template. Name
 * searches cover the node and its children before the light, and the text tree shows the Spatial
 * view and then the light when one is set. No light controllers are run from here.
 */
#include "engine/scene/light_target_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

// Node is the parent record, so casts to Node succeed.
const TypeRecord LightTargetNode::TYPE("LightTargetNode", &Node::TYPE);

bool LightTargetNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelLightTargetNode",
                       FactoryEntry{&CreateFromStreamOf<LightTargetNode>, &CreateNothing});
  return false;
}

// One child slot to start, grown one slot at a time.
LightTargetNode::LightTargetNode() : Node(1, 1) {}

// Releases this node's reference to the light before the Node base destructor detaches the
// children.
LightTargetNode::~LightTargetNode() { m_light = nullptr; }

const TypeRecord& LightTargetNode::GetTypeRecord() const { return TYPE; }

template <class Fields>
void LightTargetNode::StreamFields(Fields& f) {
  // The only field of its own, so every pass handles one link after the Node fields.
  f.Link(m_light);
}

void LightTargetNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void LightTargetNode::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool LightTargetNode::Register(SceneStream& stream) {
  // When the base reports false, the light is not registered either and false is passed up.
  if (!Node::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void LightTargetNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t LightTargetNode::GetDiskSize() const {
  return Node::GetDiskSize() + FieldSizer::Of(*this);
}

// SpatialMemorySizePlus adds this fixed amount and 4 per child slot to the Spatial size.
int32_t LightTargetNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> LightTargetNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<LightTargetNode>, TYPE);
  // Child 1 exists only with a light: 2 children with one, 1 without.
  auto tree = std::make_unique<TextTree>(1, 0, m_light ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  if (m_light) tree->SetChild(1, m_light->BuildTextTree(false));
  return tree;
}

Object* LightTargetNode::FindByName(const char* name) {
  // The base search covers this node and its children; the light is asked only when they hold no
  // match.
  if (Object* found = Node::FindByName(name)) return found;
  return m_light ? m_light->FindByName(name) : nullptr;
}

void LightTargetNode::FindAllByName(const char* name, std::vector<Object*>& found) {
  Node::FindAllByName(name, found);
  if (m_light) m_light->FindAllByName(name, found);
}

void LightTargetNode::UpdateWorldState(float time) {
  Node::UpdateWorldState(time);
  // Runs after the base update so the world transform is this frame's; the target uses the world
  // transform, not the render transform.
  if (m_light) m_light->SetTarget(GetWorldTransform());
}

}  // namespace zel
