#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/scene/smart_typed_data_container.h"

namespace zel {

// A shared array of int32 elements: triangle indices and per-triangle values. The sized
// constructor sets every element to 0.
class SmartIntDataContainer : public SmartTypedDataContainer<int32_t> {
 public:
  static const TypeRecord TYPE;

  SmartIntDataContainer();
  explicit SmartIntDataContainer(int32_t count);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  // Index data go to the element-array target.
  bool CreateBuffer() override;
  bool BindBuffer() override;
  bool UnbindBuffer() override;

 protected:
  ~SmartIntDataContainer() override;

 public:
  // The container itself, or a new empty one for null.
  static Pointer<SmartIntDataContainer> CreateIfNull(SmartIntDataContainer* container);
  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_smart_int_data_container_registered =
    SmartIntDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
