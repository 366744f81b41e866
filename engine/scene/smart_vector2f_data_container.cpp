/*
 * Defines the texture-coordinate container on the typed base: its type record under
 * SmartDataContainer, its stream factory entry, and a text tree that prints each element as a
 * two-component vector.
 */
#include "engine/scene/smart_vector2f_data_container.h"

#include "engine/foundation/factory_map.h"

namespace zel {

const TypeRecord SmartVector2fDataContainer::TYPE("SmartVector2fDataContainer",
                                                  &SmartDataContainer::TYPE);

bool SmartVector2fDataContainer::RegisterStreamFactory() {
  FactoryMap::Register(
      "ZelSmartVector2fDataContainer",
      FactoryEntry{&CreateFromStreamOf<SmartVector2fDataContainer>, &CreateNothing});
  // The false result only feeds the registration constant in the header.
  return false;
}

SmartVector2fDataContainer::SmartVector2fDataContainer() = default;

// The elements are left as std::vector default-constructs them; no zeroing here, unlike the int
// container.
SmartVector2fDataContainer::SmartVector2fDataContainer(int32_t count)
    : SmartTypedDataContainer(count) {}

SmartVector2fDataContainer::~SmartVector2fDataContainer() = default;

const TypeRecord& SmartVector2fDataContainer::GetTypeRecord() const { return TYPE; }

std::unique_ptr<TextTree> SmartVector2fDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartVector2fDataContainer>, TYPE);
  return BuildElementTree(TYPE, [](const auto& value, const char* label) {
    return FormatVector2(value, label);
  });
}

// A non-null argument is wrapped as it is; only null makes a new, empty container.
Pointer<SmartVector2fDataContainer> SmartVector2fDataContainer::CreateIfNull(
    SmartVector2fDataContainer* container) {
  return container ? Pointer<SmartVector2fDataContainer>(container)
                   : Pointer<SmartVector2fDataContainer>(new SmartVector2fDataContainer());
}

}  // namespace zel
