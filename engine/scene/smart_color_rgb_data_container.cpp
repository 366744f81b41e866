#include "engine/scene/smart_color_rgb_data_container.h"

#include <cstdio>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord SmartColorRGBDataContainer::TYPE("SmartColorRGBDataContainer",
                                                  &SmartDataContainer::TYPE);

bool SmartColorRGBDataContainer::RegisterStreamFactory() {
  FactoryMap::Register(
      "ZelSmartColorRGBDataContainer",
      FactoryEntry{&CreateFromStreamOf<SmartColorRGBDataContainer>, &CreateNothing});
  return false;
}

SmartColorRGBDataContainer::SmartColorRGBDataContainer() = default;

SmartColorRGBDataContainer::SmartColorRGBDataContainer(int32_t count)
    : SmartTypedDataContainer(count) {}

SmartColorRGBDataContainer::~SmartColorRGBDataContainer() = default;

const TypeRecord& SmartColorRGBDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartColorRGBDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartColorRGBDataContainer>, TYPE);
  const int32_t count = GetQuantity();
  auto tree = std::make_unique<TextTree>(1 + count, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  char label[16];
  for (int32_t i = 0; i < count; ++i) {
    snprintf(label, sizeof(label), "%d", i);
    tree->SetString(1 + i, FormatColor(*At(i), label));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartDataContainer>,
                                            SmartDataContainer::TYPE));
  return tree;
}

}  // namespace zel
