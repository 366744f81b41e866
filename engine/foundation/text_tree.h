#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel {

class Object;
class TextTree;
class TypeRecord;

// An owned NUL-terminated text (null allowed), as the formatters make them.
using OwnedText = std::unique_ptr<char[]>;

// Builds the owner's expanded tree (always one particular class's own builder, also for the
// base-class part of an object, so it is a plain function and not a virtual call).
using TextTreeBuilder = std::unique_ptr<TextTree> (*)(Object* owner);

// The builder of class T's part: T's own BuildTextTree, called without virtual dispatch.
template <class T>
std::unique_ptr<TextTree> BuildExpandedTreeOf(Object* owner) {
  return static_cast<T*>(owner)->T::BuildTextTree(true);
}

// A node of an object's debug tree: text 0 is the header, the others are lines; children are
// sub-trees. A collapsed node holds only its header and builds its owner's expanded tree on
// demand. A node owns its texts and children; owner and parent are not held.
class TextTree {
 public:
  // Both lists start with the given numbers of null entries.
  TextTree(int32_t text_count, int32_t text_growth, int32_t child_count, int32_t child_growth);
  TextTree(const TextTree&) = delete;
  TextTree& operator=(const TextTree&) = delete;
  ~TextTree();

  // One header line from the record's Name and the owner's name, with the builder and owner.
  static std::unique_ptr<TextTree> InitCollapsed(Object* owner, TextTreeBuilder builder,
                                                 const TypeRecord& type);

  // Stores the text and hands back what was stored there; the list grows to at least
  // index + 1 entries (index + growth step) when the index lies past its end.
  OwnedText SetString(int32_t index, OwnedText text);
  // The same for children; the stored child's parent becomes this node.
  std::unique_ptr<TextTree> SetChild(int32_t index, std::unique_ptr<TextTree> child);

  // Text 0 of a node with an owner is the header followed by the owner's disk size in kb; the
  // returned text stays valid until the next GetString on this node. Null outside the list.
  const char* GetString(int32_t index);
  int32_t GetStringCount() const { return static_cast<int32_t>(m_texts.size()); }
  int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
  TextTree* GetChild(int32_t index) const;

  TextTree* GetParent() const { return m_parent; }
  Object* GetOwner() const { return m_owner; }
  TextTreeBuilder GetBuilder() const { return m_builder; }

  // The owner's expanded tree, or null for a node that is not collapsed.
  std::unique_ptr<TextTree> BuildExpanded() const;
  // Replaces the collapsed child at the index by its expanded tree; false when there is none.
  bool ExpandChild(int32_t index);

 private:
  std::vector<OwnedText> m_texts;
  int32_t m_text_growth;
  std::vector<std::unique_ptr<TextTree>> m_children;
  int32_t m_child_growth;
  TextTreeBuilder m_builder = nullptr;
  Object* m_owner = nullptr;
  TextTree* m_parent = nullptr;
  std::string m_header;  // text 0 with the owner's size, rebuilt on every request
};

}  // namespace zel
