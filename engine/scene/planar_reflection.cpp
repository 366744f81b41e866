/*
 * Streams, describes and draws a reflection node that holds two CulledReference links, a plane and
 * a reflected object, beside its Node slots. Load reads the plane values and link ids. Link
 * resolves the ids and has each reference Hold this node. Register adds the linked objects after
 * the Node's own. Draw lifts both references, hands the node to the renderer's reflection pass (or
 * draws the reflected object alone when there is no plane), then culls them again. m_drawing,
 * through DrawGuard, stops a draw that reaches this node again from entering a second time.
 */
#include "engine/scene/planar_reflection.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"

namespace zel {

const TypeRecord PlanarReflection::TYPE("PlanarReflection", &Node::TYPE);

bool PlanarReflection::RegisterStreamFactory() {
  FactoryMap::Register("ZelPlanarReflection",
                       FactoryEntry{&CreateFromStreamOf<PlanarReflection>, &CreateNothing});
  return false;
}

// One child slot, growing by one.
PlanarReflection::PlanarReflection() : Node(1, 1) {}

PlanarReflection::~PlanarReflection() = default;

const TypeRecord& PlanarReflection::GetTypeRecord() const { return TYPE; }

template <class Fields>
void PlanarReflection::StreamFields(Fields& f) {
  f.Value(Normal);
  f.Value(PointOnPlane);
  f.Value(StencilValue);
  f.Value(Reflectance);
  f.Link(m_plane.Slot());
  f.Link(m_reflected.Slot());
}

void PlanarReflection::Load(SceneStream& stream, LinkRecord& record) {
  Node::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void PlanarReflection::Link(SceneStream& stream, LinkRecord& record) {
  Node::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
  m_plane.Hold(*this);
  m_reflected.Hold(*this);
}

bool PlanarReflection::Register(SceneStream& stream) {
  // When Node's registration reports false, the linked objects are not registered either.
  if (!Node::Register(stream)) return false;
  ReferenceWalk::Registrar f(stream);
  StreamFields(f);
  return true;
}

void PlanarReflection::Save(SceneStream& stream) {
  Node::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t PlanarReflection::GetDiskSize() const {
  return Node::GetDiskSize() + FieldSizer::Of(*this);
}

// Node's special-node figure with 68 bytes of its own.
int32_t PlanarReflection::GetMemorySize() const { return SpatialMemorySizePlus(68); }

std::unique_ptr<TextTree> PlanarReflection::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PlanarReflection>, TYPE);
  }
  // The collapsed Node part is always present; each linked object adds one child, so a plane alone
  // gives 2.
  const int32_t children = 1 + (m_plane ? 1 : 0) + (m_reflected ? 1 : 0);
  auto tree = std::make_unique<TextTree>(5, 0, children, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(Normal, "normal ="));
  tree->SetString(2, FormatVector3(PointOnPlane, "point on plane ="));
  tree->SetString(3, FormatInt(StencilValue, "stencil value ="));
  tree->SetString(4, FormatFloat("reflectance = ", Reflectance));
  int32_t child = 0;
  tree->SetChild(child++, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, Node::TYPE));
  if (m_plane) tree->SetChild(child++, m_plane.Get()->BuildTextTree(false));
  if (m_reflected) tree->SetChild(child++, m_reflected.Get()->BuildTextTree(false));
  return tree;
}

Object* PlanarReflection::FindByName(const char* name) {
  // The search is opened before the Node search, so one walk covers both it and the reflected
  // object, and an object reached both ways is met once.
  ReferenceWalk::Search search(this, name, nullptr);
  Object* found = Node::FindByName(name);
  if (!found) found = search.Follow(m_reflected.Get());
  return search.Finish(found);
}

void PlanarReflection::FindAllByName(const char* name, std::vector<Object*>& found) {
  ReferenceWalk::Search search(this, name, &found);
  Node::FindAllByName(name, found);
  search.Follow(m_reflected.Get());
  search.Finish(nullptr);
}

void PlanarReflection::ListLoopLinks(std::vector<Object*>& links) {
  Node::ListLoopLinks(links);
  // The plane is listed here even though the name search skips it.
  if (m_plane) links.push_back(m_plane.Get());
  if (m_reflected) links.push_back(m_reflected.Get());
}

void PlanarReflection::CutLoopLinks(const LoopTest& on_loop) {
  Node::CutLoopLinks(on_loop);
  // Node's slots are handled first; then only the links the test places on a loop are reset.
  if (m_plane && on_loop(m_plane.Get())) m_plane.Reset();
  if (m_reflected && on_loop(m_reflected.Get())) m_reflected.Reset();
}

void PlanarReflection::Draw(Renderer& renderer) {
  DrawGuard guard(m_drawing);
  if (!guard.Entered()) return;
  m_plane.Lift();
  m_reflected.Lift();
  // With no plane there is nothing to reflect in, so the reflected object is drawn as it is.
  if (!m_plane) {
    DrawIfVisible(m_reflected.Get(), renderer);
  } else {
    renderer.DrawPlanarReflection(*this);
    m_plane.Cull();
  }
  // Culled whichever branch ran, so the rest of the hierarchy never draws the reflected object.
  m_reflected.Cull();
}

void PlanarReflection::UpdateWorldBound() {
  // With neither link set, the bound keeps its previous value.
  if (m_plane && m_reflected) {
    Sphere bound = m_reflected.Get()->GetWorldBound();
    Sphere::Merge(m_plane.Get()->GetWorldBound(), bound);
    SetWorldBound(bound);
  } else if (m_plane) {
    SetWorldBound(m_plane.Get()->GetWorldBound());
  } else if (m_reflected) {
    SetWorldBound(m_reflected.Get()->GetWorldBound());
  }
}

void PlanarReflection::UpdateWorldState(float time) {
  Node::UpdateWorldState(time);
  // Checked on every world update after Node's pass, so a link that has become this node or one of
  // its ancestors is let go.
  m_plane.DropIfSelfOrAncestor(*this);
  m_reflected.DropIfSelfOrAncestor(*this);
}

}  // namespace zel
