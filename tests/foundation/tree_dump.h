#pragma once

// Prints a text tree with every collapsed node expanded, one line a text, indented by depth,
// optionally leaving out the "this =" lines (addresses differ between runs and loads).

#include <cstring>
#include <string>

#include "engine/foundation/text_tree.h"

namespace zel_test {

inline void DumpTreeInto(zel::TextTree& tree, int depth, bool skip_addresses, std::string& out) {
  if (depth > 32) return;
  for (int32_t i = 0; i < tree.GetStringCount(); ++i) {
    const char* text = tree.GetString(i);
    if (skip_addresses && text && strncmp(text, "this =", 6) == 0) continue;
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += text ? text : "(null)";
    out += '\n';
  }
  for (int32_t i = 0; i < tree.GetChildCount(); ++i) {
    zel::TextTree* child = tree.GetChild(i);
    if (child && child->GetOwner()) {
      tree.ExpandChild(i);
      child = tree.GetChild(i);
    }
    if (child) DumpTreeInto(*child, depth + 1, skip_addresses, out);
  }
}

inline std::string DumpTree(zel::TextTree& tree, bool skip_addresses = true) {
  std::string out;
  DumpTreeInto(tree, 0, skip_addresses, out);
  return out;
}

}  // namespace zel_test
