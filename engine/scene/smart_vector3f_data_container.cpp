/*
 * Defines the position and normal container on the typed base: its type record under
 * SmartDataContainer, its stream factory entry, and a text tree that prints each element as a
 * three-component vector.
 */
#include "engine/scene/smart_vector3f_data_container.h"

#include "engine/foundation/factory_map.h"

namespace zel {

const TypeRecord SmartVector3fDataContainer::TYPE("SmartVector3fDataContainer",
                                                  &SmartDataContainer::TYPE);

bool SmartVector3fDataContainer::RegisterStreamFactory() {
  FactoryMap::Register(
      "ZelSmartVector3fDataContainer",
      FactoryEntry{&CreateFromStreamOf<SmartVector3fDataContainer>, &CreateNothing});
  // The false result only feeds the registration constant in the header.
  return false;
}

SmartVector3fDataContainer::SmartVector3fDataContainer() = default;

// The elements are left as std::vector default-constructs them; no zeroing here, unlike the int
// container.
SmartVector3fDataContainer::SmartVector3fDataContainer(int32_t count)
    : SmartTypedDataContainer(count) {}

SmartVector3fDataContainer::~SmartVector3fDataContainer() = default;

const TypeRecord& SmartVector3fDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartVector3fDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartVector3fDataContainer>, TYPE);
  return BuildElementTree(TYPE, [](const auto& value, const char* label) {
    return FormatVector3(value, label);
  });
}

Pointer<SmartVector3fDataContainer> SmartVector3fDataContainer::CreateIfNull(
    SmartVector3fDataContainer* container) {
  // A non-null argument is wrapped as it is; only null makes a new, empty container.
  return container ? Pointer<SmartVector3fDataContainer>(container)
                   : Pointer<SmartVector3fDataContainer>(new SmartVector3fDataContainer());
}

}  // namespace zel
