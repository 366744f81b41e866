/*
 * Ties one Light to a scene node, so the light is placed by the node's transform and is saved,
 * searched and shown with the node. Stream passes (load, link, register, save, disk size) always
 * run the Node fields first and then the single light link through the shared StreamFields
 * template, so base fields precede the light in the stream. Name searches and the text tree cover
 * the node's own content before the light. Each world update refreshes the node and its children
 * first, then hands the node's render transform to the light.
 */
#include "engine/scene/light_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

// Node is the parent record, so casts of a LightNode to Node succeed.
const TypeRecord LightNode::TYPE("LightNode", &Node::TYPE);

bool LightNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelLightNode",
                       FactoryEntry{&CreateFromStreamOf<LightNode>, &CreateNothing});
  return false;
}

// One child slot to start, grown one slot at a time.
LightNode::LightNode() : Node(1, 1) {}

// Releases this node's reference to the light before the Node base destructor detaches the
// children.
LightNode::~LightNode() { m_light = nullptr; }

const TypeRecord& LightNode::GetTypeRecord() const { return TYPE; }

template <class Fields>
void LightNode::StreamFields(Fields& f) {
  // The only field of its own, so every pass handles exactly one link after the Node fields.
  f.Link(m_light);
}

// Base first, in the same order as Save, so the light link is read where it was written.
void LightNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void LightNode::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool LightNode::Register(SceneStream& stream) {
  // When the base reports false, the light is not registered either and false is passed up.
  if (!Node::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void LightNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t LightNode::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

// SpatialMemorySizePlus adds this fixed amount and 4 per child slot to the Spatial size.
int32_t LightNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> LightNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<LightNode>, TYPE);
  // One header line; child 0 is the collapsed Spatial view, and child 1 exists only with a light,
  // so the tree has 2 children or 1.
  auto tree = std::make_unique<TextTree>(1, 0, m_light ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  if (m_light) tree->SetChild(1, m_light->BuildTextTree(false));
  return tree;
}

Object* LightNode::FindByName(const char* name) {
  // The base search covers this node and its children; the light is asked only when they hold no
  // match.
  if (Object* found = Node::FindByName(name)) return found;
  return m_light ? m_light->FindByName(name) : nullptr;
}

void LightNode::FindAllByName(const char* name, std::vector<Object*>& found) {
  Node::FindAllByName(name, found);
  if (m_light) m_light->FindAllByName(name, found);
}

void LightNode::UpdateWorldState(float time) {
  // The base update runs first, so the render transform read below is this frame's.
  Node::UpdateWorldState(time);
  if (!m_light) return;
  // The light takes the frame first, so its controllers animate from the new place.
  const Matrix4f frame = GetRenderTransform();
  m_light->SetFrame(frame);
  m_light->UpdateControllers(time);
}

}  // namespace zel
