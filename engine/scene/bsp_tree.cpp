/*
 * Gives BspTree its own type record under BspNode's, a stream factory under its own key and a text
 * view; loading, saving, drawing and searching are all BspNode's.
 */
#include "engine/scene/bsp_tree.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord BspTree::TYPE("BspTree", &BspNode::TYPE);

bool BspTree::RegisterStreamFactory() {
  FactoryMap::Register("ZelBspTree", FactoryEntry{&CreateFromStreamOf<BspTree>, &CreateNothing});
  return false;
}

BspTree::BspTree() = default;

BspTree::~BspTree() = default;

const TypeRecord& BspTree::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> BspTree::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BspTree>, TYPE);
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  // The inherited BSP fields show as one collapsed child built from BspNode's expanded view.
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<BspNode>, BspNode::TYPE));
  return tree;
}

}  // namespace zel
