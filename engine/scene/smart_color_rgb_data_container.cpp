/*
 * Gives the ColorRGB instance of the typed container its type record, its factory name and a text
 * tree. Storage and buffer handling come from the base classes; this file only names the type and
 * formats each element as a colour.
 */
#include "engine/scene/smart_color_rgb_data_container.h"

#include "engine/foundation/factory_map.h"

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

// A collapsed tree holds only a callback, so the element lines are built only when the tree is
// expanded.
std::unique_ptr<TextTree> SmartColorRGBDataContainer::BuildTextTree(bool expanded) {
  if (!expanded)
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SmartColorRGBDataContainer>, TYPE);
  // The base builds one line per element; this lambda chooses the colour formatting for each one.
  return BuildElementTree(TYPE, [](const auto& value, const char* label) {
    return FormatColor(value, label);
  });
}

}  // namespace zel
