#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/spatial.h"

namespace zel {

class FieldLinker;

// Interior node of the scene hierarchy: a Spatial with an array of child slots. It carries every
// recursive pass down to its children and takes its world bound from theirs. Slots keep their
// index, empty ones included; every child in a slot has this node as its parent.
class Node : public Spatial {
 public:
  static const TypeRecord TYPE;

  // Deepest hierarchy accepted, in nodes from a root to its deepest leaf. The passes recurse
  // once a level; a stream nested deeper than this would run them out of stack.
  static constexpr int32_t MAX_DEPTH = 1024;

  // One empty slot, growing by one.
  Node();
  Node(int32_t quantity, int32_t grow_by);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~Node() override;

 public:
  // The Spatial search, then the children in slot order. One search meets each object once,
  // however many references lead to it (ReferenceWalk::Search).
  Object* FindByName(const char* name) override;
  void FindAllByName(const char* name, std::vector<Object*>& found) override;

  // Object's links, then the children: a loop can pass through the hierarchy (never close in
  // it), so only the links of other kinds are cut.
  void ListLoopLinks(std::vector<Object*>& links) override;

  void UpdatePreprocessControllers(float time) override;
  void UpdatePostprocessControllers(float time) override;
  void Pick(const Vector3f& origin, const Vector3f& direction,
            std::vector<std::unique_ptr<PickHit>>& hits) override;
  // Every child through DrawIfVisible; the node's own effects are not drawn here.
  void Draw(Renderer& renderer) override;
  void UpdateWorldState(float time) override;
  // The union of the children's bounds; without children the bound keeps its value.
  void UpdateWorldBound() override;
  void UpdateRenderState(RenderStateStack& stack) override;

  // Number of slots (empty ones included).
  int32_t GetQuantity() const { return static_cast<int32_t>(m_children.size()); }
  int32_t GetUsed() const { return m_used; }
  int32_t GetGrowBy() const { return m_grow_by; }
  // The child in the slot; null for an empty slot or an index outside the array.
  Pointer<Spatial> GetChild(int32_t index) const;
  // Stores the child in the slot (the array grows past its end) and hands back the previous
  // one. A child that already sits in a node, that is this node or one of its ancestors, or
  // whose subtree would take the hierarchy past MAX_DEPTH is refused: nothing changes and the
  // result is null (a node must never reach itself).
  Pointer<Spatial> SetChild(int32_t index, Spatial* child);
  // Empties the slot and hands back its child (parent cleared); null outside the array.
  Pointer<Spatial> DetachChildAt(int32_t index);
  // True when `node` is this node or one of its ancestors.
  bool IsSelfOrAncestor(const Spatial* node) const;
  // Number of ancestors (0 for a root).
  int32_t GetDepth() const;

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  // The child slots as stored: a count and one id a slot. Linking sets them through SetChild.
  template <class Fields>
  void StreamChildren(Fields& fields);
  void StreamChildren(FieldLinker& fields);

 protected:
  // Node's own world update (its Spatial part and every child), for subclasses that defer it.
  void UpdateNodeWorldState(float time);
  // Node's drawing (every child through DrawIfVisible).
  void DrawChildren(Renderer& renderer);
  // Memory size of the Spatial part plus `extra` plus 4 per slot (the special nodes' figure).
  int32_t SpatialMemorySizePlus(int32_t extra) const;

 private:
  // A child came in or went: the levels above it are counted again.
  void ChildAttached(const Spatial& child);
  void ChildDetached();
  // Counts the levels of this node and of every node below it again, exactly.
  void RecountLevels();

  std::vector<Pointer<Spatial>> m_children;
  int32_t m_grow_by;
  int32_t m_used = 0;
  // Levels of the subtree, kept up to date as children come (never below the true figure, so
  // the depth check needs no walk of the child's subtree); exact until a child below goes,
  // when the check walks the subtree once to learn the true figure again.
  int32_t m_levels = 1;
  bool m_levels_exact = true;
};

namespace {
[[maybe_unused]] const bool g_node_registered = Node::RegisterStreamFactory();
}  // namespace

}  // namespace zel
