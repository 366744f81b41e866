/*
 * Keeps a camera aimed at a scene node. Loading, linking, registering and saving each run the Node
 * step and then send the single camera link through StreamFields with the matching field visitor,
 * keeping the four passes in agreement. Name searches fall through to the camera after the node's
 * subtree, while the debug text tree leaves the camera out. After each world update, the node's
 * world transform becomes the camera's target.
 */
#include "engine/scene/camera_target_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord CameraTargetNode::TYPE("CameraTargetNode", &Node::TYPE);

// The returned value only initializes the registration flag declared with the class; the entry
// lets a stream name create this node.
bool CameraTargetNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelCameraTargetNode",
                       FactoryEntry{&CreateFromStreamOf<CameraTargetNode>, &CreateNothing});
  return false;
}

CameraTargetNode::CameraTargetNode() : Node(1, 1) {}

CameraTargetNode::~CameraTargetNode() { m_camera = nullptr; }

const TypeRecord& CameraTargetNode::GetTypeRecord() const { return TYPE; }

// Shared by reader, linker, registrar and writer, so every pass handles the same camera link in
// the same position.
template <class Fields>
void CameraTargetNode::StreamFields(Fields& f) {
  f.Link(m_camera);
}

void CameraTargetNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void CameraTargetNode::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool CameraTargetNode::Register(SceneStream& stream) {
  // If the Node part refuses registration, the camera link is not registered.
  if (!Node::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void CameraTargetNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t CameraTargetNode::GetDiskSize() const {
  return Node::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t CameraTargetNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> CameraTargetNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<CameraTargetNode>, TYPE);
  // The aimed camera is shown by the node that carries it.
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  return tree;
}

Object* CameraTargetNode::FindByName(const char* name) {
  // The camera is searched only when the node's own subtree has no match, so a node match hides a
  // camera match.
  if (Object* found = Node::FindByName(name)) return found;
  return m_camera ? m_camera->FindByName(name) : nullptr;
}

void CameraTargetNode::FindAllByName(const char* name, std::vector<Object*>& found) {
  // Node matches come first in `found`, camera matches after.
  Node::FindAllByName(name, found);
  if (m_camera) m_camera->FindAllByName(name, found);
}

void CameraTargetNode::UpdateWorldState(float time) {
  // The base update comes first so the target handed on is the world transform of this update, not
  // the previous one.
  Node::UpdateWorldState(time);
  if (m_camera) m_camera->SetTargetFromWorld(GetWorldTransform());
}

}  // namespace zel
