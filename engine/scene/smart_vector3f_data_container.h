#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/smart_typed_data_container.h"

namespace zel {

// A shared array of Vector3f elements: positions and normals.
class SmartVector3fDataContainer : public SmartTypedDataContainer<Vector3f> {
 public:
  static const TypeRecord TYPE;

  SmartVector3fDataContainer();
  explicit SmartVector3fDataContainer(int32_t count);

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;

 protected:
  ~SmartVector3fDataContainer() override;

 public:
  // The container itself, or a new empty one for null.
  static Pointer<SmartVector3fDataContainer> CreateIfNull(SmartVector3fDataContainer* container);
  static bool RegisterStreamFactory();
};

namespace {
[[maybe_unused]] const bool g_smart_vector3f_data_container_registered =
    SmartVector3fDataContainer::RegisterStreamFactory();
}  // namespace

}  // namespace zel
