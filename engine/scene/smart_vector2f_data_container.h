#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector2f.h"
#include "engine/scene/smart_typed_data_container.h"

namespace zel {

// A shared array of Vector2f elements: texture coordinates.
class SmartVector2fDataContainer : public SmartTypedDataContainer<Vector2f> {
 public:
  static const TypeRecord TYPE;

  SmartVector2fDataContainer();
  explicit SmartVector2fDataContainer(int32_t count);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~SmartVector2fDataContainer() override;

 public:
  // The container itself, or a new empty one for null.
  static Pointer<SmartVector2fDataContainer> CreateIfNull(SmartVector2fDataContainer* container);
  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_smart_vector2f_data_container_registered =
    SmartVector2fDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
