#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/smart_typed_data_container.h"

namespace zel {

// A shared array of ColorRGB elements: vertex colours (and the bump pass's light vectors).
class SmartColorRGBDataContainer : public SmartTypedDataContainer<ColorRGB> {
 public:
  static const TypeRecord TYPE;

  SmartColorRGBDataContainer();
  explicit SmartColorRGBDataContainer(int32_t count);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~SmartColorRGBDataContainer() override;

 public:
  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_smart_color_rgb_data_container_registered =
    SmartColorRGBDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
