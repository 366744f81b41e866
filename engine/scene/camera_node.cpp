/*
 * Keeps a camera in step with a scene node. Loading, linking, registering and saving each run the
 * Node step first. They then pass the one camera link through StreamFields with the matching field
 * visitor, so every pass sees the Node data before the camera reference. Name lookups reach into
 * the camera after the node's own subtree. Each world update copies the node's freshly computed
 * transform into the camera.
 */
#include "engine/scene/camera_node.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord CameraNode::TYPE("CameraNode", &Node::TYPE);

// The returned value only initializes the registration flag declared with the class; the entry
// maps the stream name to a creator that builds the node from a stream.
bool CameraNode::RegisterStreamFactory() {
  FactoryMap::Register("ZelCameraNode",
                       FactoryEntry{&CreateFromStreamOf<CameraNode>, &CreateNothing});
  return false;
}

CameraNode::CameraNode() : Node(1, 1) {}

CameraNode::~CameraNode() { m_camera = nullptr; }

const TypeRecord& CameraNode::GetTypeRecord() const { return TYPE; }

// One field list serves the reader, linker, registrar and writer, so a field added here stays in
// step across all four passes.
template <class Fields>
void CameraNode::StreamFields(Fields& f) {
  f.Link(m_camera);
}

void CameraNode::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void CameraNode::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool CameraNode::Register(SceneStream& stream) {
  // When the Node part declines registration, the camera is not registered either.
  if (!Node::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void CameraNode::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t CameraNode::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

int32_t CameraNode::GetMemorySize() const { return SpatialMemorySizePlus(28); }

std::unique_ptr<TextTree> CameraNode::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<CameraNode>, TYPE);
  // Two children only when there is a camera, matching the guarded SetChild(1) below; otherwise
  // just the collapsed Spatial part.
  auto tree = std::make_unique<TextTree>(1, 0, m_camera ? 2 : 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  if (m_camera) tree->SetChild(1, m_camera->BuildTextTree(false));
  return tree;
}

Object* CameraNode::FindByName(const char* name) {
  // A match in the node's own subtree wins, so the camera is searched only when none is found
  // there.
  if (Object* found = Node::FindByName(name)) return found;
  return m_camera ? m_camera->FindByName(name) : nullptr;
}

void CameraNode::FindAllByName(const char* name, std::vector<Object*>& found) {
  // Node matches are appended first, then the camera's, so callers see them in that order.
  Node::FindAllByName(name, found);
  if (m_camera) m_camera->FindAllByName(name, found);
}

void CameraNode::UpdateWorldState(float time) {
  // The base update runs first so the camera receives the transform just computed for this time.
  Node::UpdateWorldState(time);
  if (m_camera) m_camera->SetFrameFromWorld(GetRenderTransform());
}

}  // namespace zel
