#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// Element type of a field handed out under a key. RAW is a block of bytes whose layout the
// owner does not describe; a writer may fill it up to its width.
enum class KeyedValueType : uint8_t { RAW = 0, BYTE = 1, INT32 = 2, FLOAT = 3 };

// A field handed out under a key: where it is, how many bytes it spans and what it holds. The
// track controllers write through it only when what they write fits, so a field is never
// written past its end nor with the wrong kind of value.
struct KeyedValue {
  void* Address = nullptr;
  uint32_t Width = 0;
  KeyedValueType Type = KeyedValueType::RAW;

  // True when `width` bytes of `type` may be written at Address.
  bool Fits(KeyedValueType type, uint32_t width) const {
    return Address != nullptr && width <= Width && (Type == type || Type == KeyedValueType::RAW);
  }
};

// The description of a typed field: its element type from T, its width from sizeof(T).
template <class T>
KeyedValue DescribeField(T* field) {
  using V = std::remove_cv_t<T>;
  KeyedValueType type = KeyedValueType::RAW;
  if constexpr (std::is_same_v<V, float> || std::is_same_v<V, Vector2f> ||
                std::is_same_v<V, Vector3f> || std::is_same_v<V, ColorRGB> ||
                std::is_same_v<V, Quaternion>) {
    type = KeyedValueType::FLOAT;
  } else if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_all_extents_t<V>, float>) {
    type = KeyedValueType::FLOAT;
  } else if constexpr (std::is_same_v<V, int32_t> || std::is_same_v<V, uint32_t>) {
    type = KeyedValueType::INT32;
  } else if constexpr (std::is_same_v<V, uint8_t> || std::is_same_v<V, int8_t> ||
                       std::is_same_v<V, bool>) {
    type = KeyedValueType::BYTE;
  } else if constexpr (std::is_enum_v<V> && sizeof(V) == 4) {
    type = KeyedValueType::INT32;
  } else {
    static_assert(sizeof(V) == 0, "no keyed-value description for this field type");
  }
  return KeyedValue{const_cast<V*>(field), static_cast<uint32_t>(sizeof(V)), type};
}

}  // namespace zel
