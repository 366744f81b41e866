/*
 * Implements a BSP node that also owns a list of portals. The portals are streamed, searched by
 * name, moved with the node's world transform, and drawn through before the node's own children. A
 * single templated StreamFields routine is run by the reader, linker, registrar and writer, so all
 * four passes see the portal list in the same position. Drawing guards against re-entering the
 * same region and limits both the nesting depth and the total work per frame.
 */
#include "engine/scene/convex_region.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/renderer.h"
#include "platform/system/debug_sink.h"
#include "runtime/frame_budget.h"

namespace zel {

const TypeRecord ConvexRegion::TYPE("ConvexRegion", &BspNode::TYPE);

bool ConvexRegion::RegisterStreamFactory() {
  FactoryMap::Register("ZelConvexRegion",
                       FactoryEntry{&CreateFromStreamOf<ConvexRegion>, &CreateNothing});
  return false;
}

ConvexRegion::ConvexRegion() = default;

ConvexRegion::~ConvexRegion() = default;

const TypeRecord& ConvexRegion::GetTypeRecord() const { return TYPE; }

template <class Fields>
void ConvexRegion::StreamFields(Fields& f) {
  // The portal list is the only field this class adds. Any field added here is streamed, linked,
  // registered and sized by all passes at once.
  f.LinkList(m_portals);
}

void ConvexRegion::Load(SceneStream& stream, LinkRecord& record) {
  BspNode::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void ConvexRegion::Link(SceneStream& stream, LinkRecord& record) {
  BspNode::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool ConvexRegion::Register(SceneStream& stream) {
  if (!BspNode::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void ConvexRegion::Save(SceneStream& stream) {
  BspNode::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t ConvexRegion::GetDiskSize() const {
  // FieldSizer measures the same StreamFields list, so the disk size follows any field added
  // there.
  return BspNode::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t ConvexRegion::GetMemorySize() const {
  // Each portal entry is counted at 4 bytes.
  return SpatialMemorySizePlus(76) + 4 * GetPortalCount();
}

std::unique_ptr<TextTree> ConvexRegion::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<ConvexRegion>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BspNode>, BspNode::TYPE));
  return tree;
}

Object* ConvexRegion::FindByName(const char* name) {
  if (Object* found = BspNode::FindByName(name)) return found;
  // The base node is searched first, then the portals in list order. Null entries are skipped.
  for (const Pointer<Portal>& portal : m_portals) {
    if (!portal) continue;
    if (Object* found = portal->FindByName(name)) return found;
  }
  return nullptr;
}

void ConvexRegion::FindAllByName(const char* name, std::vector<Object*>& found) {
  BspNode::FindAllByName(name, found);
  for (const Pointer<Portal>& portal : m_portals) {
    if (portal) portal->FindAllByName(name, found);
  }
}

void ConvexRegion::UpdateWorldState(float time) {
  UpdateNodeWorldState(time);
  for (const Pointer<Portal>& portal : m_portals) {
    // The node's world rotate, translate and scale are updated first, so each portal receives this
    // frame's values and not the previous ones.
    if (portal) portal->UpdateWorldData(GetWorldRotate(), GetWorldTranslate(), GetWorldScale());
  }
}

namespace {

// The message is printed at most once per program run, however many frames run out of budget.
void SayPortalWorkUsedUp() {
  static bool s_said = false;
  if (s_said) return;
  s_said = true;
  platform::debug_printf(
      "Frame budget: the frame's %d region entries or its steps are used up, further portals "
      "draw nothing\n",
      static_cast<int>(ConvexRegion::MAX_REGION_ENTRIES));
}

}  // namespace

void ConvexRegion::Draw(Renderer& renderer) {
  // Regions being drawn, outermost first, and the entries of the frame they belong to (of the
  // outermost draw outside a frame). Main thread only.
  static int32_t s_depth = 0;
  static int32_t s_entries = 0;
  static uint64_t s_frame = 0;
  // A region reached again through a chain of its own portals returns here, which ends the
  // recursion.
  if (m_drawing) return;
  m_drawing = 1;
  // Only the outermost draw resets the entry count, and only when no frame is running or the frame
  // number has changed. All outermost draws within one frame therefore share one count.
  if (s_depth == 0 &&
      (!FrameBudgetC::in_frame() || s_frame != FrameBudgetC::get_frame_number())) {
    s_entries = 0;
    s_frame = FrameBudgetC::get_frame_number();
  }
  ++s_depth;
  // Every entry counts, including one so deep that its portals are skipped.
  ++s_entries;
  // The deepest region still draws its own children; only its portals are passed over. The
  // work is checked before every portal: a region's list may hold any number of them (the
  // same one again and again), and each may enter a region again.
  if (s_depth < MAX_PORTAL_DEPTH) {
    for (const Pointer<Portal>& portal : m_portals) {
      if (!portal) continue;
      // Both limits end the whole portal loop, not just this portal. Either the frame has used its
      // entries, or the budget cannot pay this portal's draw steps.
      if (s_entries >= MAX_REGION_ENTRIES ||
          !FrameBudgetC::take_all(FrameBudgetC::STEPS, portal->GetDrawSteps())) {
        SayPortalWorkUsedUp();
        break;
      }
      portal->Draw(renderer);
    }
  }
  // Children are drawn even when the depth or budget limits skip the portals.
  DrawChildren(renderer);
  --s_depth;
  m_drawing = 0;
}

Pointer<Portal> ConvexRegion::GetPortal(int32_t index) const {
  // An index outside 0..count-1 gives null instead of touching the vector.
  if (index < 0 || index >= GetPortalCount()) return nullptr;
  return m_portals[static_cast<size_t>(index)];
}

bool ConvexRegion::AddPortal(Portal* portal) {
  // A null portal is refused. Adding the same portal again is accepted, and it is then drawn once
  // per entry in the list.
  if (!portal) return false;
  m_portals.emplace_back(portal);
  return true;
}

}  // namespace zel
