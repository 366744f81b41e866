// The tree window's rows, built headless from graphs made in code.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/node.h"
#include "plugins/scene/scene_tree_model.h"

namespace {

using Item = SceneTreeModel::Item;

class StillController : public zel::Controller {
 public:
  bool Update(float) override { return false; }
};

// A tree whose header is no engine type, as an object's own builder may give.
std::unique_ptr<zel::TextTree> NotesOf(zel::Object*) {
  auto tree = std::make_unique<zel::TextTree>(2, 0, 0, 0);
  tree->SetString(0, zel::CopyText("Notes"));
  tree->SetString(1, zel::CopyText("a note"));
  return tree;
}

// A node that lists, after the usual content, a collapsed "Notes" part, a node without
// strings and an empty slot.
class NotedNode : public zel::Node {
 public:
  std::unique_ptr<zel::TextTree> BuildTextTree(bool expanded) override {
    std::unique_ptr<zel::TextTree> tree = zel::Node::BuildTextTree(expanded);
    if (!expanded) return tree;
    const int32_t next = tree->GetChildCount();
    tree->SetChild(next, zel::TextTree::InitCollapsed(this, &NotesOf, zel::Node::TYPE));
    tree->SetChild(next + 1, std::make_unique<zel::TextTree>(0, 0, 0, 0));
    tree->SetChild(next + 3, zel::TextTree::InitCollapsed(this, nullptr, zel::Node::TYPE));
    return tree;
  }
};

std::string Kb(const zel::Object& object) {
  char text[32];
  std::snprintf(text, sizeof text, "%0.2f", object.GetDiskSize() / 1024.0);
  return text;
}

// Every row below the item, depth first: indentation, text, image.
void Flatten(const Item& item, int depth, std::vector<std::string>& rows) {
  for (const auto& child : item.children) {
    rows.push_back(std::string(2 * depth, ' ') + child->text + " #" +
                   std::to_string(child->image));
    Flatten(*child, depth + 1, rows);
  }
}

std::vector<std::string> Rows(const Item& item) {
  std::vector<std::string> rows;
  Flatten(item, 0, rows);
  return rows;
}

// Root "root" holding node "group" (holding node "leaf") in slot 0; slot 1 stays empty.
struct Graph {
  Graph() {
    root = new zel::Node(2, 1);
    root->SetName("root");
    group = new zel::Node(1, 1);
    group->SetName("group");
    leaf = new zel::Node(1, 1);
    leaf->SetName("leaf");
    group->SetChild(0, leaf);
    root->SetChild(0, group);
  }
  zel::Pointer<zel::Node> root;
  zel::Node* group;
  zel::Node* leaf;
};

TEST(SceneTreeModel, TopRowHoldsTheRootWithItsBaseClassLinesAndCollapsedChildren) {
  Graph graph;
  SceneTreeModel model;
  model.Build(graph.root.Get(), "scene.ulk");
  ASSERT_NE(model.GetTop(), nullptr);
  EXPECT_EQ(model.GetTop()->text, "scene.ulk");
  EXPECT_EQ(model.GetTop()->image, SceneTreeModel::IMAGE_FILE);
  EXPECT_EQ(Rows(*model.GetTop()), (std::vector<std::string>{
                                        "Node <root> #1",
                                        "  Spatial <root> [" + Kb(*graph.root) + "kb] #5",
                                        "    Dummy #0",
                                        "  quantity = 2 #9",
                                        "  used = 1 #9",
                                        "  grow by = 1 #9",
                                        "  Node <group> [" + Kb(*graph.group) + "kb] #1",
                                        "    Dummy #0",
                                    }));
}

TEST(SceneTreeModel, OpeningARowBuildsItInPlaceOnce) {
  Graph graph;
  SceneTreeModel model;
  model.Build(graph.root.Get(), "scene.ulk");
  Item* root = model.GetTop()->children[0].get();
  Item* group = root->children[4].get();
  ASSERT_NE(group->pending, nullptr);

  EXPECT_TRUE(model.Expand(group));
  EXPECT_EQ(group->pending, nullptr);
  EXPECT_EQ(group->text, "Node <group> [" + Kb(*graph.group) + "kb]");
  EXPECT_EQ(Rows(*group), (std::vector<std::string>{
                              "Spatial <group> [" + Kb(*graph.group) + "kb] #5",
                              "  Dummy #0",
                              "quantity = 1 #9",
                              "used = 1 #9",
                              "grow by = 1 #9",
                              "Node <leaf> [" + Kb(*graph.leaf) + "kb] #1",
                              "  Dummy #0",
                          }));
  EXPECT_FALSE(model.Expand(group));
  EXPECT_EQ(Rows(*group).size(), 7u);

  // Down to the root class: no base-class section there, its controllers as a group.
  zel::Pointer<StillController> controller = new StillController();
  ASSERT_TRUE(graph.group->SetControllers(controller.Get()));
  Item* spatial = group->children[0].get();
  ASSERT_TRUE(model.Expand(spatial));
  Item* object = spatial->children[0].get();
  EXPECT_EQ(object->text, "Object <group> [" + Kb(*graph.group) + "kb]");
  EXPECT_EQ(object->image, SceneTreeModel::IMAGE_BASE_CLASS);
  ASSERT_TRUE(model.Expand(object));
  const std::vector<std::string> rows = Rows(*object);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0].rfind("this =", 0), 0u) << rows[0];
  EXPECT_EQ(rows[2], "refs = 1 #9");  // held by its parent only
  EXPECT_EQ(rows[3], "Controllers #7");
  EXPECT_EQ(rows[4], "  Controller [" + Kb(*controller) + "kb] #1");
  EXPECT_EQ(rows[5], "    Dummy #0");
}

TEST(SceneTreeModel, ForeignHeadersGetTheirOwnRowAndEmptyNodesNone) {
  zel::Pointer<NotedNode> root = new NotedNode();
  root->SetName("n");
  SceneTreeModel model;
  model.Build(root.Get(), "x");
  Item* top = model.GetTop()->children[0].get();
  // Base class, three lines and the collapsed notes; the empty node, the empty slot and the
  // part without a builder (shown, but never built) follow.
  ASSERT_EQ(top->children.size(), 6u);
  Item* notes = top->children[4].get();
  EXPECT_EQ(notes->text, "Node <n> [" + Kb(*root) + "kb]");
  Item* unbuildable = top->children[5].get();
  EXPECT_FALSE(model.Expand(unbuildable));
  EXPECT_EQ(Rows(*unbuildable), (std::vector<std::string>{"Dummy #0"}));

  ASSERT_TRUE(model.Expand(notes));
  EXPECT_EQ(Rows(*notes), (std::vector<std::string>{"Notes #7", "  a note #9"}));
}

TEST(SceneTreeModel, ReleaseLeavesNoPendingNodeBehind) {
  Graph graph;
  SceneTreeModel model;
  model.Build(graph.root.Get(), "scene.ulk");
  Item* group = model.GetTop()->children[0]->children[4].get();
  model.Release();
  EXPECT_EQ(model.GetSceneRoot(), nullptr);
  EXPECT_EQ(group->pending, nullptr);
  // The graph is gone: opening the row must not reach it.
  graph.root = nullptr;
  EXPECT_FALSE(model.Expand(group));
  EXPECT_EQ(Rows(*group), (std::vector<std::string>{"Dummy #0"}));
}

TEST(SceneTreeModel, NoRootGivesTheTopRowAlone) {
  SceneTreeModel model;
  model.Build(nullptr, "none");
  ASSERT_NE(model.GetTop(), nullptr);
  EXPECT_TRUE(model.GetTop()->children.empty());
  EXPECT_FALSE(model.Expand(model.GetTop()));
}

}  // namespace
