#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {
class Object;
class TextTree;
}  // namespace zel

// The rows of the scene-graph tree window, built from the objects' debug text trees and kept
// apart from any toolkit: the window shows what this holds and asks it to open a row. Objects
// below the first level stay collapsed until their row is opened. The model owns its rows and
// the text tree; the scene it describes is not held, so Release must run before the scene goes.
class SceneTreeModel {
 public:
  // Image index of each kind of row (the order of the window's image list).
  enum Image : int32_t {
    IMAGE_FILE = 0,        // the top row; an engine object shown with another kind
    IMAGE_OBJECT = 1,      // an engine object
    IMAGE_BASE_CLASS = 5,  // a base-class section
    IMAGE_GROUP = 7,       // a node whose header is no engine type ("Controllers")
    IMAGE_LINE = 9,        // a text line
  };
  static constexpr int32_t IMAGE_COUNT = 10;

  // What a text-tree node stands for, as its parent sees it.
  enum Kind : int32_t {
    KIND_OBJECT = 0,
    KIND_BASE_CLASS = 1,
    KIND_OTHER = 2,
    KIND_EMPTY = 3,  // a node without strings: it adds nothing
  };

  // Text of the placeholder row that gives a collapsed row its expander.
  static constexpr const char* PLACEHOLDER_TEXT = "Dummy";

  struct Item {
    std::string text;
    int32_t image = IMAGE_FILE;
    Item* parent = nullptr;
    std::vector<std::unique_ptr<Item>> children;
    // The collapsed node still to be built when the row is opened; null once built and after
    // Release. Points into the model's text tree.
    zel::TextTree* pending = nullptr;
  };

  SceneTreeModel();
  ~SceneTreeModel();
  SceneTreeModel(const SceneTreeModel&) = delete;
  SceneTreeModel& operator=(const SceneTreeModel&) = delete;

  // Replaces the rows by the top row (the name) over the scene root's expanded text tree. A
  // null root leaves the top row alone.
  void Build(zel::Object* scene_root, const char* name);
  // Builds the collapsed node of the row and puts its content under it in place of the
  // placeholder; false (nothing changed) when the row has nothing pending, so a row is built
  // at most once.
  bool Expand(Item* item);
  // Drops the text tree and every pending node, so nothing reaches the scene any more; the
  // rows stay as they are.
  void Release();

  // The top row; null before Build.
  Item* GetTop() const { return m_top.get(); }
  zel::Object* GetSceneRoot() const { return m_scene_root; }
  const std::string& GetName() const { return m_name; }

 private:
  // Adds the node (and, unless it is collapsed, its content) under the parent; with `reuse`
  // the parent itself stands for an engine object.
  void AddTextTree(Item* parent, zel::TextTree* node, int32_t kind, bool reuse);
  // Puts the expanded tree where its collapsed node was, so the owned tree stays whole.
  void Replace(zel::TextTree* collapsed, std::unique_ptr<zel::TextTree> expanded);

  std::string m_name;
  zel::Object* m_scene_root = nullptr;
  std::unique_ptr<Item> m_top;
  std::unique_ptr<zel::TextTree> m_text_tree;
  // Expanded trees whose collapsed node had no place in the owned tree; kept for their rows.
  std::vector<std::unique_ptr<zel::TextTree>> m_loose_trees;
};
