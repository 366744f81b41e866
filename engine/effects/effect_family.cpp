/*
 * Computes an effect's memory size and builds the expanded text tree shared by the effect classes.
 */
#include "engine/effects/effect_family.h"

#include <cstring>
#include <utility>

#include "engine/foundation/text_format.h"

namespace zel {

int32_t EffectFamily::MemorySize(int32_t constant, const char* name) {
  // A null name adds nothing; a name of 4 characters adds 5, counting its terminator.
  return constant + (name ? static_cast<int32_t>(strlen(name)) + 1 : 0);
}

std::unique_ptr<TextTree> EffectFamily::BuildTree(EffectState* effect, const TypeRecord& type,
                                                  std::vector<OwnedText> lines) {
  const int32_t line_count = static_cast<int32_t>(lines.size());
  auto tree = std::make_unique<TextTree>(1 + line_count, 0, 1, 0);
  tree->SetString(0, FormatHeader(type.GetName(), effect->GetName()));
  for (int32_t i = 0; i < line_count; ++i) tree->SetString(1 + i, std::move(lines[i]));
  // The EffectState part goes in as child 0, collapsed.
  tree->SetChild(0, TextTree::InitCollapsed(effect, &BuildExpandedTreeOf<EffectState>,
                                            EffectState::TYPE));
  return tree;
}

}  // namespace zel
