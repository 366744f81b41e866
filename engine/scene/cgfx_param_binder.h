#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/cgfx_effect.h"

namespace zel {

// Holds the value of one effect parameter between the scene and the effect: a copy of the
// parameter's description, a changed flag and storage sized by the parameter's type and shape.
class CgFXParamBinder {
 public:
  // Largest block a type-5 parameter gets, so a broken description cannot ask for any size.
  static constexpr int32_t MAX_BLOCK_SIZE = 1 << 20;

  // The storage capacity a type and shape give, or -1 when the type or the shape is not
  // accepted; for type 5 the block size (the described byte size, clamped to 0 to
  // MAX_BLOCK_SIZE).
  static int32_t CapacityOf(const CgFXParameterDescription& description);

  // `capacity` as CapacityOf gave it (>= 0).
  CgFXParamBinder(const CgFXParameterDescription& description, int32_t capacity);
  CgFXParamBinder(const CgFXParamBinder&) = delete;
  CgFXParamBinder& operator=(const CgFXParamBinder&) = delete;
  ~CgFXParamBinder();

  // The value storage (for type 5 the block itself).
  void* GetValue() { return m_block ? m_block.get() : m_storage; }
  int32_t GetCapacity() const { return m_capacity; }
  // Bytes that pass between the storage and the effect: the described size, clamped to the
  // storage.
  int32_t GetTransferSize() const;

  const CgFXParameterDescription& GetDescription() const { return m_description; }
  bool Changed = false;

 private:
  CgFXParameterDescription m_description;
  int32_t m_capacity;
  alignas(16) uint8_t m_storage[64] = {};
  std::unique_ptr<uint8_t[]> m_block;
};

}  // namespace zel
