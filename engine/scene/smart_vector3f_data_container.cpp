#include "engine/scene/smart_vector3f_data_container.h"

#include <cstdio>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord SmartVector3fDataContainer::TYPE("SmartVector3fDataContainer",
                                                  &SmartDataContainer::TYPE);

bool SmartVector3fDataContainer::RegisterStreamFactory() {
  FactoryMap::Register(
      "ZelSmartVector3fDataContainer",
      FactoryEntry{&CreateFromStreamOf<SmartVector3fDataContainer>, &CreateNothing});
  return false;
}

SmartVector3fDataContainer::SmartVector3fDataContainer() = default;

SmartVector3fDataContainer::SmartVector3fDataContainer(int32_t count)
    : SmartTypedDataContainer(count) {}

SmartVector3fDataContainer::~SmartVector3fDataContainer() = default;

const TypeRecord& SmartVector3fDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartVector3fDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartVector3fDataContainer>, TYPE);
  const int32_t count = GetQuantity();
  auto tree = std::make_unique<TextTree>(1 + count, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  char label[16];
  for (int32_t i = 0; i < count; ++i) {
    snprintf(label, sizeof(label), "%d", i);
    tree->SetString(1 + i, FormatVector3(*At(i), label));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartDataContainer>,
                                            SmartDataContainer::TYPE));
  return tree;
}

Pointer<SmartVector3fDataContainer> SmartVector3fDataContainer::CreateIfNull(
    SmartVector3fDataContainer* container) {
  return container ? Pointer<SmartVector3fDataContainer>(container)
                   : Pointer<SmartVector3fDataContainer>(new SmartVector3fDataContainer());
}

}  // namespace zel
