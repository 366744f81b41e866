#include "engine/scene/smart_vector2f_data_container.h"

#include <cstdio>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord SmartVector2fDataContainer::TYPE("SmartVector2fDataContainer",
                                                  &SmartDataContainer::TYPE);

bool SmartVector2fDataContainer::RegisterStreamFactory() {
  FactoryMap::Register(
      "ZelSmartVector2fDataContainer",
      FactoryEntry{&CreateFromStreamOf<SmartVector2fDataContainer>, &CreateNothing});
  return false;
}

SmartVector2fDataContainer::SmartVector2fDataContainer() = default;

SmartVector2fDataContainer::SmartVector2fDataContainer(int32_t count)
    : SmartTypedDataContainer(count) {}

SmartVector2fDataContainer::~SmartVector2fDataContainer() = default;

const TypeRecord& SmartVector2fDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartVector2fDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartVector2fDataContainer>, TYPE);
  const int32_t count = GetQuantity();
  auto tree = std::make_unique<TextTree>(1 + count, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  char label[16];
  for (int32_t i = 0; i < count; ++i) {
    snprintf(label, sizeof(label), "%d", i);
    tree->SetString(1 + i, FormatVector2(*At(i), label));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartDataContainer>,
                                            SmartDataContainer::TYPE));
  return tree;
}

Pointer<SmartVector2fDataContainer> SmartVector2fDataContainer::CreateIfNull(
    SmartVector2fDataContainer* container) {
  return container ? Pointer<SmartVector2fDataContainer>(container)
                   : Pointer<SmartVector2fDataContainer>(new SmartVector2fDataContainer());
}

}  // namespace zel
