/*
 * Turns the text tree that a scene object builds into rows of Items. Engine-class nodes become
 * object or base-class rows with the prefix dropped, other nodes become group rows, and each
 * node's remaining strings become line rows. A node with an owner is left collapsed, with a
 * placeholder child and a pending pointer. Expand builds that node's full tree, fills the same row
 * and hands the new tree to Replace, which keeps it alive. Release drops every pending pointer
 * before freeing the trees.
 */
#include "plugins/scene/scene_tree_model.h"

#include <cstring>

#include "engine/foundation/object.h"
#include "engine/foundation/text_tree.h"

namespace {

// Engine types carry this prefix; the tree shows their headers without it.
constexpr const char* ENGINE_PREFIX = "Zel";
// Must equal the length of ENGINE_PREFIX, because substr and compare use it.
constexpr size_t ENGINE_PREFIX_LENGTH = 3;
// The root class has no base-class section.
constexpr const char* ROOT_CLASS_HEADER = "ZelObject";
constexpr size_t ROOT_CLASS_HEADER_LENGTH = 9;

// A header that is shorter than the prefix, or empty, compares unequal and counts as non-engine.
bool IsEngineHeader(const std::string& header) {
  return header.compare(0, ENGINE_PREFIX_LENGTH, ENGINE_PREFIX) == 0;
}

std::string Header(zel::TextTree& node) {
  const char* text = node.GetString(0);
  return text != nullptr ? text : "";
}

// Items are held by unique_ptr, so the returned pointer stays valid as the vector grows.
SceneTreeModel::Item* AddItem(SceneTreeModel::Item* parent, std::string text, int32_t image) {
  auto item = std::make_unique<SceneTreeModel::Item>();
  item->text = std::move(text);
  item->image = image;
  item->parent = parent;
  parent->children.push_back(std::move(item));
  return parent->children.back().get();
}

void ClearPending(SceneTreeModel::Item* item) {
  // Rows are only as deep as the text trees the objects build; a stack keeps it iterative.
  std::vector<SceneTreeModel::Item*> stack{item};
  while (!stack.empty()) {
    SceneTreeModel::Item* next = stack.back();
    stack.pop_back();
    next->pending = nullptr;
    for (const auto& child : next->children) stack.push_back(child.get());
  }
}

}  // namespace

SceneTreeModel::SceneTreeModel() = default;

SceneTreeModel::~SceneTreeModel() = default;

void SceneTreeModel::Build(zel::Object* scene_root, const char* name) {
  Release();
  m_name = name != nullptr ? name : "";
  m_scene_root = scene_root;
  m_top = std::make_unique<Item>();
  m_top->text = m_name;
  m_top->image = IMAGE_FILE;
  if (scene_root == nullptr) return;
  // The tree is kept because the rows' pending pointers point into it.
  m_text_tree = scene_root->BuildTextTree(true);
  AddTextTree(m_top.get(), m_text_tree.get(), KIND_OBJECT, false);
}

void SceneTreeModel::AddTextTree(Item* parent, zel::TextTree* node, int32_t kind, bool reuse) {
  if (node == nullptr || node->GetStringCount() == 0) return;
  const std::string header = Header(*node);
  const bool engine = IsEngineHeader(header);

  // With reuse, an engine node fills parent itself instead of getting a new row, and Expand relies
  // on this to refill the row it opened. Example: header ZelMesh gives a row Mesh, while header
  // Materials gives a group row.
  Item* item = parent;
  if (engine) {
    const int32_t image = kind == KIND_OBJECT       ? IMAGE_OBJECT
                          : kind == KIND_BASE_CLASS ? IMAGE_BASE_CLASS
                                                    : IMAGE_FILE;
    if (!reuse) item = AddItem(parent, header.substr(ENGINE_PREFIX_LENGTH), image);
  } else {
    item = AddItem(parent, header, IMAGE_GROUP);
  }

  if (node->GetOwner() != nullptr) {
    item->pending = node;
    AddItem(item, PLACEHOLDER_TEXT, IMAGE_FILE);
    return;
  }
  item->pending = nullptr;

  int32_t first_child = 0;
  // Every engine header not starting with ZelObject treats child 0 as its base class. That child
  // is shown first and skipped by the child loop below, even when it is null.
  if (engine &&
      header.compare(0, ROOT_CLASS_HEADER_LENGTH, ROOT_CLASS_HEADER) != 0) {
    AddTextTree(item, node->GetChild(0), KIND_BASE_CLASS, false);
    first_child = 1;
  }
  for (int32_t i = 1; i < node->GetStringCount(); ++i) {
    const char* line = node->GetString(i);
    AddItem(item, line != nullptr ? line : "", IMAGE_LINE);
  }
  for (int32_t i = first_child; i < node->GetChildCount(); ++i) {
    zel::TextTree* child = node->GetChild(i);
    if (child == nullptr) continue;
    int32_t child_kind = KIND_EMPTY;
    // A child with no strings gets KIND_EMPTY, but the recursive call returns at once for it, so
    // it adds no row.
    if (child->GetStringCount() > 0) {
      child_kind = IsEngineHeader(Header(*child)) ? KIND_OBJECT : KIND_OTHER;
    }
    AddTextTree(item, child, child_kind, false);
  }
}

bool SceneTreeModel::Expand(Item* item) {
  if (item == nullptr) return false;
  zel::TextTree* collapsed = item->pending;
  // Cleared first: whatever happens below, this row never reaches the node again.
  item->pending = nullptr;
  if (collapsed == nullptr || collapsed->GetOwner() == nullptr ||
      collapsed->GetBuilder() == nullptr) {
    return false;
  }
  // The first child is the placeholder added when the row was left collapsed.
  if (!item->children.empty()) item->children.erase(item->children.begin());
  std::unique_ptr<zel::TextTree> expanded = collapsed->BuildExpanded();
  AddTextTree(item, expanded.get(), KIND_OBJECT, true);
  // A null expanded tree leaves the row empty, yet Expand still answers true.
  if (expanded) Replace(collapsed, std::move(expanded));
  return true;
}

// The expanded tree takes the collapsed node's slot in its parent, or becomes the model's root,
// or, failing both, is kept in m_loose_trees.
void SceneTreeModel::Replace(zel::TextTree* collapsed, std::unique_ptr<zel::TextTree> expanded) {
  zel::TextTree* parent = collapsed->GetParent();
  if (parent != nullptr) {
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
      if (parent->GetChild(i) == collapsed) {
        parent->SetChild(i, std::move(expanded));  // frees the collapsed node
        return;
      }
    }
  } else if (collapsed == m_text_tree.get()) {
    m_text_tree = std::move(expanded);
    return;
  }
  // Rows point into the expanded tree, so it lives as long as they do.
  m_loose_trees.push_back(std::move(expanded));
}

void SceneTreeModel::Release() {
  // The row tree itself stays until the next Build replaces m_top, and m_scene_root is only
  // forgotten, not freed.
  if (m_top) ClearPending(m_top.get());
  m_loose_trees.clear();
  m_text_tree.reset();
  m_scene_root = nullptr;
}
