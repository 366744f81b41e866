/*
 * Streams, prints, searches and draws a gloss-map node. One StreamFields template gives reading,
 * linking, registering, writing and sizing the same field order. Load fills the texture unit and
 * the link ids; Link resolves them and only then holds the object. Each frame, UpdateWorldState
 * runs the Node update and then drops an object that has become this node or an ancestor. Draw
 * lifts the object only for the renderer's gloss pass, and the world bound is copied from the
 * object.
 */
#include "engine/scene/gloss_map.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord GlossMap::TYPE("GlossMap", &Node::TYPE);

bool GlossMap::RegisterStreamFactory() {
  FactoryMap::Register("ZelGlossMap",
                       FactoryEntry{&CreateFromStreamOf<GlossMap>, &CreateNothing});
  return false;
}

GlossMap::GlossMap() : Node(1, 1) {}

GlossMap::~GlossMap() {
  GlossTextureState = nullptr;
  Blending = nullptr;
}

const TypeRecord& GlossMap::GetTypeRecord() const { return TYPE; }

// Every walker visits these four fields in this order, so reordering them changes the stream
// layout for all walkers and the size that GetDiskSize reports.
template <class Fields>
void GlossMap::StreamFields(Fields& f) {
  f.Value(TextureUnit);
  f.Link(m_object.Slot());
  f.Link(GlossTextureState);
  f.Link(Blending);
}

void GlossMap::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void GlossMap::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
  // Holding has to come after StreamFields, because only the linker fills the object's slot with
  // the resolved object.
  m_object.Hold(*this);
}

bool GlossMap::Register(SceneStream& stream) {
  // When Node refuses the registration, the references are not walked either, so none of them is
  // registered through this node.
  if (!Node::Register(stream)) return false;
  ReferenceWalk::Registrar f(stream);
  StreamFields(f);
  return true;
}

void GlossMap::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t GlossMap::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

int32_t GlossMap::GetMemorySize() const { return SpatialMemorySizePlus(44); }

std::unique_ptr<TextTree> GlossMap::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<GlossMap>, TYPE);
  Object* const references[] = {m_object.Get(), GlossTextureState.Get(), Blending.Get()};
  // One child for the Node part plus one per non-null reference: an object and a blending state
  // without a texture state give 3 children.
  int32_t children = 1;
  for (Object* o : references) children += o ? 1 : 0;
  auto tree = std::make_unique<TextTree>(2, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(TextureUnit, "texture unit ="));
  int32_t child = 0;
  tree->SetChild(child++, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  for (Object* o : references) {
    if (o) tree->SetChild(child++, o->BuildTextTree(false));
  }
  return tree;
}

Object* GlossMap::FindByName(const char* name) {
  if (Object* found = Node::FindByName(name)) return found;
  if (GlossTextureState) {
    if (Object* found = GlossTextureState->FindByName(name)) return found;
  }
  return Blending ? Blending->FindByName(name) : nullptr;
}

void GlossMap::FindAllByName(const char* name, std::vector<Object*>& found) {
  Node::FindAllByName(name, found);
  if (GlossTextureState) GlossTextureState->FindAllByName(name, found);
  if (Blending) Blending->FindAllByName(name, found);
}

void GlossMap::ListLoopLinks(std::vector<Object*>& links) {
  Node::ListLoopLinks(links);
  if (m_object) links.push_back(m_object.Get());
}

void GlossMap::CutLoopLinks(const LoopTest& on_loop) {
  Node::CutLoopLinks(on_loop);
  if (m_object && on_loop(m_object.Get())) m_object.Reset();
}

void GlossMap::Draw(Renderer& renderer) {
  // The guard turns a nested Draw of this node, reached again through the object during the
  // renderer's pass, into an early return.
  DrawGuard guard(m_drawing);
  if (!guard.Entered() || !m_object) return;
  // The object is lifted only for the renderer's gloss pass and culled again right after it, so it
  // stays force-culled outside this pass.
  m_object.Lift();
  renderer.DrawGlossMap(*this);
  m_object.Cull();
}

void GlossMap::UpdateWorldBound() {
  // Without an object the world bound keeps whatever value it last had.
  if (m_object) SetWorldBound(m_object.Get()->GetWorldBound());
}

void GlossMap::UpdateWorldState(float time) {
  Node::UpdateWorldState(time);
  // The hierarchy may have changed since SetObject checked it, so the check is repeated after
  // every update.
  m_object.DropIfSelfOrAncestor(*this);
}

}  // namespace zel
