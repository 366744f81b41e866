/*
 * Streams, describes and draws a shadow node holding a plane and a caster as CulledReference
 * links, plus a light, beside its Node slots. Link resolves the stored ids and has the plane and
 * caster references Hold this node; the light is only linked. Draw lifts both references and then
 * either draws the caster alone (no plane), draws plane and caster plainly (no light, or an
 * ambient one), or hands the node to the renderer's shadow pass. It then culls the references
 * again. A DrawGuard on m_drawing stops a draw from re-entering this node.
 */
#include "engine/scene/planar_shadow.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord PlanarShadow::TYPE("PlanarShadow", &Node::TYPE);

bool PlanarShadow::RegisterStreamFactory() {
  FactoryMap::Register("ZelPlanarShadow",
                       FactoryEntry{&CreateFromStreamOf<PlanarShadow>, &CreateNothing});
  return false;
}

// One child slot, growing by one.
PlanarShadow::PlanarShadow() : Node(1, 1) {}

PlanarShadow::~PlanarShadow() { m_light = nullptr; }

const TypeRecord& PlanarShadow::GetTypeRecord() const { return TYPE; }

template <class Fields>
void PlanarShadow::StreamFields(Fields& f) {
  f.Value(Normal);
  f.Value(PointOnPlane);
  f.Value(StencilValue);
  f.Link(m_plane.Slot());
  f.Link(m_caster.Slot());
  f.Link(m_light);
}

void PlanarShadow::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void PlanarShadow::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
  m_plane.Hold(*this);
  m_caster.Hold(*this);
}

bool PlanarShadow::Register(SceneStream& stream) {
  // When Node's registration reports false, the linked objects are not registered either.
  if (!Node::Register(stream)) return false;
  ReferenceWalk::Registrar f(stream);
  StreamFields(f);
  return true;
}

void PlanarShadow::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t PlanarShadow::GetDiskSize() const { return Node::GetDiskSize() + FieldSizer::Of(*this); }

// Node's special-node figure with 68 bytes of its own.
int32_t PlanarShadow::GetMemorySize() const { return SpatialMemorySizePlus(68); }

std::unique_ptr<TextTree> PlanarShadow::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PlanarShadow>, TYPE);
  // The collapsed Node part is always present; plane, caster and light add one child each when
  // set, so all three give 4.
  const int32_t children = 1 + (m_plane ? 1 : 0) + (m_caster ? 1 : 0) + (m_light ? 1 : 0);
  auto tree = std::make_unique<TextTree>(4, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(Normal, "normal ="));
  tree->SetString(2, FormatVector3(PointOnPlane, "point on plane ="));
  tree->SetString(3, FormatInt(StencilValue, "stencil value ="));
  int32_t child = 0;
  tree->SetChild(child++, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  if (m_plane) tree->SetChild(child++, m_plane.Get()->BuildTextTree(false));
  if (m_caster) tree->SetChild(child++, m_caster.Get()->BuildTextTree(false));
  if (m_light) tree->SetChild(child++, m_light->BuildTextTree(false));
  return tree;
}

Object* PlanarShadow::FindByName(const char* name) {
  // One walk spans the Node search, the caster and the light, so each object is met once. The
  // plane is not searched.
  ReferenceWalk::Search search(this, name, nullptr);
  Object* found = Node::FindByName(name);
  if (!found) found = search.Follow(m_caster.Get());
  if (!found) found = search.Follow(m_light.Get());
  return search.Finish(found);
}

void PlanarShadow::FindAllByName(const char* name, std::vector<Object*>& found) {
  ReferenceWalk::Search search(this, name, &found);
  Node::FindAllByName(name, found);
  search.Follow(m_caster.Get());
  search.Follow(m_light.Get());
  search.Finish(nullptr);
}

void PlanarShadow::ListLoopLinks(std::vector<Object*>& links) {
  Node::ListLoopLinks(links);
  // The light is not listed, so CutLoopLinks never resets it.
  if (m_plane) links.push_back(m_plane.Get());
  if (m_caster) links.push_back(m_caster.Get());
}

void PlanarShadow::CutLoopLinks(const LoopTest& on_loop) {
  Node::CutLoopLinks(on_loop);
  if (m_plane && on_loop(m_plane.Get())) m_plane.Reset();
  // Node's slots are handled first; then only the plane or caster link the test places on a loop
  // is reset.
  if (m_caster && on_loop(m_caster.Get())) m_caster.Reset();
}

void PlanarShadow::Draw(Renderer& renderer) {
  DrawGuard guard(m_drawing);
  if (!guard.Entered()) return;
  m_plane.Lift();
  m_caster.Lift();
  // With no plane there is nowhere to cast a shadow, so the caster is drawn as it is.
  if (!m_plane) {
    DrawIfVisible(m_caster.Get(), renderer);
  } else if (!m_light || m_light->GetLightType() == Light::AMBIENT) {
    DrawIfVisible(m_plane.Get(), renderer);
    DrawIfVisible(m_caster.Get(), renderer);
    m_plane.Cull();
  } else {
    renderer.DrawPlanarShadow(*this);
    m_plane.Cull();
  }
  // Culled on every branch, so only this node draws the caster.
  m_caster.Cull();
}

void PlanarShadow::UpdateWorldBound() {
  // With neither link set, the bound keeps its previous value; the light never counts.
  if (m_plane && m_caster) {
    Sphere bound = m_caster.Get()->GetWorldBound();
    Sphere::Merge(m_plane.Get()->GetWorldBound(), bound);
    SetWorldBound(bound);
  } else if (m_plane) {
    SetWorldBound(m_plane.Get()->GetWorldBound());
  } else if (m_caster) {
    SetWorldBound(m_caster.Get()->GetWorldBound());
  }
}

void PlanarShadow::UpdateWorldState(float time) {
  Node::UpdateWorldState(time);
  // Checked on every world update after Node's pass: a plane or caster that has become this node
  // or an ancestor is let go.
  m_plane.DropIfSelfOrAncestor(*this);
  m_caster.DropIfSelfOrAncestor(*this);
}

}  // namespace zel
