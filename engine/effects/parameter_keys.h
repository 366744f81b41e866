#pragma once

#include <cstdint>

#include "engine/foundation/object.h"

namespace zel {

// A field walker (see stream_fields.h) that enters every value an effect lists as a keyed
// value of the effect, under consecutive keys from FIRST_KEY in listing order. A value of
// several floats (a colour, a vector) is one key; each element given through Values is a key
// of its own. Stored scenes name these keys in their track controllers, so the listing order
// of an effect's parameters may never change.
class ParameterKeys {
 public:
  static constexpr int32_t FIRST_KEY = 10240;

  explicit ParameterKeys(Object& owner) : m_owner(owner) {}

  template <class T>
  void Value(T& value) { Enter(&value); }
  template <class T>
  void Values(T* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Enter(&values[i]);
  }
  // The key the next entered value takes.
  int32_t NextKey() const { return m_next_key; }

 private:
  // The typed entry, so that the field's width and element type go with it.
  template <class T>
  void Enter(T* field) {
    m_owner.AddKeyedValue(m_next_key++, field);
  }

  Object& m_owner;
  int32_t m_next_key = FIRST_KEY;
};

}  // namespace zel
