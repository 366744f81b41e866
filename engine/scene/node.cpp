#include "engine/scene/node.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/reference_walk.h"
#include "engine/scene/renderer.h"

namespace zel {

namespace {

// Streams of version 1.00 store the used count between grow-by and quantity; it is read and
// dropped (used is counted again as the children link). Only the reader meets it.
constexpr int32_t kVersionWithUsedCount = 100;

// Most slots one SetChild past the end adds beyond the requested index.
constexpr int32_t kMaxGrowth = 4096;

void SkipStoredUsedCount(FieldReader& f) {
  if (f.Stream().GetVersion().GetValue() == kVersionWithUsedCount) {
    int32_t discarded = 0;
    f.Value(discarded);
  }
}

template <class Fields>
void SkipStoredUsedCount(Fields&) {}

const Node* AsNode(const Spatial* spatial) {
  return static_cast<const Node*>(Object::CastTo(const_cast<Spatial*>(spatial), Node::TYPE));
}

}  // namespace

const TypeRecord Node::TYPE("Node", &Spatial::TYPE);

bool Node::RegisterStreamFactory() {
  FactoryMap::Register("ZelNode", FactoryEntry{&CreateFromStreamOf<Node>, &CreateNothing});
  return false;
}

Node::Node() : Node(1, 1) {}

Node::Node(int32_t quantity, int32_t grow_by)
    : m_children(static_cast<size_t>(quantity > 0 ? quantity : 0)), m_grow_by(grow_by) {}

Node::~Node() {
  for (int32_t i = 0; i < GetQuantity(); ++i) DetachChildAt(i);
  m_children.clear();
}

const TypeRecord& Node::GetTypeRecord() const { return TYPE; }

template <class Fields>
void Node::StreamFields(Fields& f) {
  f.Value(m_grow_by);
  SkipStoredUsedCount(f);
  StreamChildren(f);
}

template <class Fields>
void Node::StreamChildren(Fields& f) {
  f.LinkList(m_children);
}

void Node::StreamChildren(FieldLinker& f) {
  // The children enter through SetChild, so that parents, the used count and the refusals come
  // out as for children set in code. They are resolved uncounted: a refused child never takes
  // (and so never drops) a reference while the stream is still linking the objects it read.
  m_used = 0;
  for (int32_t i = 0; i < GetQuantity(); ++i) {
    Spatial* child = nullptr;
    f.Link(child);
    if (child) SetChild(i, child);
  }
}

void Node::Load(SceneStream& stream, LinkRecord& record) {
  Spatial::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
  m_used = 0;
}

void Node::Link(SceneStream& stream, LinkRecord& record) {
  Spatial::Link(stream, record);
  FieldLinker f(stream, record);
  StreamFields(f);
}

bool Node::Register(SceneStream& stream) {
  if (!Spatial::Register(stream)) return false;
  FieldRegistrar f(stream);
  StreamFields(f);
  return true;
}

void Node::Save(SceneStream& stream) {
  Spatial::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Node::GetDiskSize() const { return Spatial::GetDiskSize() + FieldSizer::Of(*this); }

int32_t Node::GetMemorySize() const { return Spatial::GetMemorySize() + 24 + 4 * GetQuantity(); }

int32_t Node::SpatialMemorySizePlus(int32_t extra) const {
  return Spatial::GetMemorySize() + extra + 4 * GetQuantity();
}

std::unique_ptr<TextTree> Node::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Node>, TYPE);
  auto tree = std::make_unique<TextTree>(4, 0, 1 + m_used, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(GetQuantity(), "quantity ="));
  tree->SetString(2, FormatInt(m_used, "used ="));
  tree->SetString(3, FormatInt(m_grow_by, "grow by ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Spatial>, Spatial::TYPE));
  int32_t index = 1;
  for (const Pointer<Spatial>& child : m_children) {
    if (child) tree->SetChild(index++, child->BuildTextTree(false));
  }
  return tree;
}

Object* Node::FindByName(const char* name) {
  ReferenceWalk::Search search(this, name, nullptr);
  Object* found = Spatial::FindByName(name);
  for (const Pointer<Spatial>& child : m_children) {
    if (found) break;
    if (search.Meet(child.Get())) found = child->FindByName(name);
  }
  return search.Finish(found);
}

void Node::FindAllByName(const char* name, std::vector<Object*>& found) {
  ReferenceWalk::Search search(this, name, &found);
  Spatial::FindAllByName(name, found);
  for (const Pointer<Spatial>& child : m_children) {
    if (search.Meet(child.Get())) child->FindAllByName(name, found);
  }
  search.Finish(nullptr);
}

void Node::ListLoopLinks(std::vector<Object*>& links) {
  Spatial::ListLoopLinks(links);
  for (const Pointer<Spatial>& child : m_children) {
    if (child) links.push_back(child.Get());
  }
}

void Node::UpdatePreprocessControllers(float time) {
  Spatial::UpdatePreprocessControllers(time);
  for (const Pointer<Spatial>& child : m_children) {
    if (child) child->UpdatePreprocessControllers(time);
  }
}

void Node::UpdatePostprocessControllers(float time) {
  Spatial::UpdatePostprocessControllers(time);
  for (const Pointer<Spatial>& child : m_children) {
    if (child) child->UpdatePostprocessControllers(time);
  }
}

void Node::Pick(const Vector3f& origin, const Vector3f& direction,
                std::vector<std::unique_ptr<PickHit>>& hits) {
  if (!TestRaySphere(GetWorldBound(), direction, origin)) return;
  for (const Pointer<Spatial>& child : m_children) {
    if (child) child->Pick(origin, direction, hits);
  }
}

void Node::Draw(Renderer& renderer) { DrawChildren(renderer); }

void Node::DrawChildren(Renderer& renderer) {
  for (const Pointer<Spatial>& child : m_children) {
    if (child) DrawIfVisible(child.Get(), renderer);
  }
}

void Node::UpdateWorldState(float time) { UpdateNodeWorldState(time); }

void Node::UpdateNodeWorldState(float time) {
  UpdateOwnWorldState(time);
  for (const Pointer<Spatial>& child : m_children) {
    if (!child) continue;
    child->UpdateWorldState(time);
    child->UpdateWorldBound();
  }
}

void Node::UpdateWorldBound() {
  bool first = true;
  Sphere bound = GetWorldBound();
  for (const Pointer<Spatial>& child : m_children) {
    if (!child) continue;
    if (first) {
      bound = child->GetWorldBound();
      first = false;
    } else {
      Sphere::Merge(child->GetWorldBound(), bound);
    }
  }
  SetWorldBound(bound);
}

void Node::UpdateRenderState(RenderStateStack& stack) {
  for (const Pointer<Spatial>& child : m_children) {
    if (child) UpdateRenderStates(child.Get(), &stack);
  }
}

Pointer<Spatial> Node::GetChild(int32_t index) const {
  if (index < 0 || index >= GetQuantity()) return nullptr;
  return m_children[static_cast<size_t>(index)];
}

bool Node::IsSelfOrAncestor(const Spatial* node) const {
  for (const Spatial* s = this; s; s = s->GetParent()) {
    if (s == node) return true;
  }
  return false;
}

int32_t Node::GetDepth() const {
  int32_t depth = 0;
  for (const Spatial* s = GetParent(); s; s = s->GetParent()) ++depth;
  return depth;
}

Pointer<Spatial> Node::SetChild(int32_t index, Spatial* child) {
  if (index < 0) return nullptr;
  if (child) {
    // A child held by another slot would let its two parents disagree (and hide a loop from
    // the test below).
    const bool same_slot =
        index < GetQuantity() && m_children[static_cast<size_t>(index)].Get() == child;
    if (same_slot) return child;
    if (child->GetParent()) return nullptr;
    // A node that reaches itself would make every pass recurse forever. The same walk counts
    // the levels from the root down to this node.
    int32_t levels_above = 0;
    for (const Spatial* s = this; s; s = s->GetParent()) {
      if (s == child) return nullptr;
      ++levels_above;
    }
    const int32_t room = MAX_DEPTH - levels_above;
    if (room < 1) return nullptr;
    if (const Node* inner = AsNode(child)) {
      Node* node = const_cast<Node*>(inner);
      if (node->m_levels > room && !node->m_levels_exact) node->RecountLevels();
      if (node->m_levels > room) return nullptr;
    }
  }
  if (index >= GetQuantity()) {
    // The grow-by comes from the stream: a negative one adds nothing beyond the slot, a huge one
    // no more than kMaxGrowth slots.
    const int32_t extra = m_grow_by < 1 ? 1 : (m_grow_by > kMaxGrowth ? kMaxGrowth : m_grow_by);
    const int64_t grown = static_cast<int64_t>(index) + extra;
    m_children.resize(static_cast<size_t>(grown));
    if (child) {
      child->SetParent(this);
      m_children[static_cast<size_t>(index)] = child;
      ++m_used;
      ChildAttached(*child);
    }
    return nullptr;
  }
  Pointer<Spatial>& slot = m_children[static_cast<size_t>(index)];
  Pointer<Spatial> previous = slot;
  if (previous) {
    previous->SetParent(nullptr);
    --m_used;
  }
  if (child) {
    child->SetParent(this);
    ++m_used;
  }
  slot = child;
  if (previous) ChildDetached();
  if (child) ChildAttached(*child);
  return previous;
}

void Node::ChildAttached(const Spatial& child) {
  const Node* inner = AsNode(&child);
  int32_t levels = (inner ? inner->m_levels : 1) + 1;
  bool exact = inner ? inner->m_levels_exact : true;
  // Up from here while the new branch is the deepest: each ancestor is one level more.
  for (Node* node = this; node; node = node->GetParent()) {
    if (levels <= node->m_levels) break;
    node->m_levels = levels;
    node->m_levels_exact = exact;
    ++levels;
  }
}

void Node::RecountLevels() {
  // Depth first without recursion; a node's count is final once its last child is done.
  std::vector<std::pair<Node*, int32_t>> path{{this, 0}};
  m_levels = 1;
  while (!path.empty()) {
    Node* node = path.back().first;
    const int32_t next = path.back().second++;
    if (next < node->GetQuantity()) {
      Spatial* child = node->m_children[static_cast<size_t>(next)].Get();
      if (!child) continue;
      if (Node* inner = const_cast<Node*>(AsNode(child))) {
        inner->m_levels = 1;
        path.emplace_back(inner, 0);
      } else if (node->m_levels < 2) {
        node->m_levels = 2;
      }
      continue;
    }
    node->m_levels_exact = true;
    path.pop_back();
    if (!path.empty()) {
      Node* parent = path.back().first;
      if (parent->m_levels < node->m_levels + 1) parent->m_levels = node->m_levels + 1;
    }
  }
}

void Node::ChildDetached() {
  // The count stays as it was, an upper bound now for this node and every ancestor.
  for (Node* node = this; node; node = node->GetParent()) {
    node->m_levels_exact = false;
  }
}

Pointer<Spatial> Node::DetachChildAt(int32_t index) {
  if (index < 0 || index >= GetQuantity()) return nullptr;
  Pointer<Spatial>& slot = m_children[static_cast<size_t>(index)];
  Pointer<Spatial> previous = std::move(slot);
  slot = nullptr;
  if (previous) {
    previous->SetParent(nullptr);
    --m_used;
    ChildDetached();
  }
  return previous;
}

}  // namespace zel
