#pragma once

#include <cstdint>

#include "engine/scene/bsp_node.h"

namespace zel {

// A BSP node under its own class key: the root of a tree, stored, updated and drawn exactly
// like a BspNode.
class BspTree : public BspNode {
 public:
  static const TypeRecord TYPE;

  BspTree();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~BspTree() override;

 public:
  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_bsp_tree_registered = BspTree::RegisterStreamFactory();
}  // namespace

}  // namespace zel
