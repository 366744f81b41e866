/*
 * Builds and edits the debug text trees that objects print. SetString and SetChild are the only
 * writers of a node's slots, and each hands back what the slot held before. A collapsed node from
 * InitCollapsed keeps a header, its owner and a builder, and ExpandChild swaps such a child for
 * the tree that builder returns. GetString adds the owner's current disk size to the header text
 * on each read.
 */
#include "engine/foundation/text_tree.h"

#include "engine/foundation/object.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/type_record.h"

namespace zel {

namespace {
// The result is at least index + 1 entries, plus the growth step beyond the index when that step
// is positive. Index 5 with growth 4 gives 9; with growth 0 or below it gives 6. The sum is taken
// in 64 bits so an index near the int32 maximum cannot wrap.
size_t GrownSize(int32_t index, int32_t growth) {
  int64_t size = static_cast<int64_t>(index) + (growth > 0 ? growth : 0);
  if (size < static_cast<int64_t>(index) + 1) size = static_cast<int64_t>(index) + 1;
  return static_cast<size_t>(size);
}
}  // namespace

TextTree::TextTree(int32_t text_count, int32_t text_growth, int32_t child_count,
                   int32_t child_growth)
    : m_texts(static_cast<size_t>(text_count > 0 ? text_count : 0)),
      m_text_growth(text_growth),
      m_children(static_cast<size_t>(child_count > 0 ? child_count : 0)),
      m_child_growth(child_growth) {}

TextTree::~TextTree() = default;

std::unique_ptr<TextTree> TextTree::InitCollapsed(Object* owner, TextTreeBuilder builder,
                                                  const TypeRecord& type) {
  auto node = std::make_unique<TextTree>(1, 0, 0, 0);
  node->m_texts[0] = FormatHeader(type.GetName(), owner ? owner->GetName() : nullptr);
  node->m_builder = builder;
  node->m_owner = owner;
  return node;
}

OwnedText TextTree::SetString(int32_t index, OwnedText text) {
  // A negative index stores nothing and gives the text back to the caller.
  if (index < 0) return text;
  if (static_cast<size_t>(index) >= m_texts.size()) {
    m_texts.resize(GrownSize(index, m_text_growth));
  }
  OwnedText previous = std::move(m_texts[static_cast<size_t>(index)]);
  m_texts[static_cast<size_t>(index)] = std::move(text);
  return previous;
}

std::unique_ptr<TextTree> TextTree::SetChild(int32_t index, std::unique_ptr<TextTree> child) {
  if (index < 0) return child;
  if (static_cast<size_t>(index) >= m_children.size()) {
    m_children.resize(GrownSize(index, m_child_growth));
  }
  if (child) child->m_parent = this;
  std::unique_ptr<TextTree> previous = std::move(m_children[static_cast<size_t>(index)]);
  m_children[static_cast<size_t>(index)] = std::move(child);
  // The detached previous child keeps no parent pointer into this node.
  if (previous) previous->m_parent = nullptr;
  return previous;
}

const char* TextTree::GetString(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_texts.size()) return nullptr;
  const char* text = m_texts[static_cast<size_t>(index)].get();
  if (index != 0 || !m_owner) return text;
  // 2048 bytes print as "[2.00kb]". The copy into m_header keeps the text alive after the
  // temporary is freed.
  OwnedText size = FormatPrintf("%s [%0.2fkb]", text ? text : "",
                                static_cast<double>(m_owner->GetDiskSize()) / 1024.0);
  m_header = size.get();
  return m_header.c_str();
}

TextTree* TextTree::GetChild(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return nullptr;
  return m_children[static_cast<size_t>(index)].get();
}

std::unique_ptr<TextTree> TextTree::BuildExpanded() const {
  if (!m_builder || !m_owner) return nullptr;
  return m_builder(m_owner);
}

bool TextTree::ExpandChild(int32_t index) {
  TextTree* child = GetChild(index);
  if (!child) return false;
  std::unique_ptr<TextTree> expanded = child->BuildExpanded();
  if (!expanded) return false;
  SetChild(index, std::move(expanded));  // the collapsed node is destroyed here
  return true;
}

}  // namespace zel
