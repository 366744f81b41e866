#pragma once

#include <cstddef>
#include <new>

#include "runtime/float_key.h"

// Storage for many float keys in one allocation, where a loaded document would otherwise
// make hundreds of thousands of small ones. Each key still releases on its own
// (FloatKeyC::release); the storage goes with the last reference, the keys' and its
// maker's, so a key handed to an undo record may outlive its controller and its reader.
class FloatKeyBlockC {
 public:
  // A block with room for capacity keys; the caller holds one reference and drops it when
  // it makes no more keys.
  static FloatKeyBlockC* create(size_t capacity);
  FloatKeyBlockC(const FloatKeyBlockC&) = delete;
  FloatKeyBlockC& operator=(const FloatKeyBlockC&) = delete;

  // A new key with channel_count channels in the next free slot, holding a reference to the
  // block; null when every slot is taken.
  FloatKeyC* make_key(int channel_count) {
    if (m_used == m_capacity) return nullptr;
    unsigned char* slot =
        reinterpret_cast<unsigned char*>(this) + slots_offset() + m_used * sizeof(FloatKeyC);
    ++m_used;
    ++m_references;
    return new (slot) FloatKeyC(channel_count, this);
  }
  // Gives up one reference; the last one frees the storage.
  void drop();

 private:
  explicit FloatKeyBlockC(size_t capacity) : m_capacity(capacity) {}
  ~FloatKeyBlockC() = default;

  // The keys follow the block's own fields, aligned for a key.
  static constexpr size_t slots_offset() {
    return (sizeof(FloatKeyBlockC) + alignof(FloatKeyC) - 1) / alignof(FloatKeyC) *
           alignof(FloatKeyC);
  }

  size_t m_capacity;
  size_t m_used = 0;
  size_t m_references = 1;
};
