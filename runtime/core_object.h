#pragma once

#include <cstdint>

// Root base of every object a class descriptor creates. The order of the virtual
// operations is part of the module interface: plug-in modules carry their own copy of
// this class and call across the boundary through the table.
class CoreObjectC {
 public:
  CoreObjectC() = default;

  // A new object of the same class, owned by the caller.
  virtual CoreObjectC* create() = 0;
  // Destroys the object through its virtual destructor. Use release_object() when the
  // pointer may be null.
  virtual void release();
  virtual void set_flag_byte(uint8_t flag);
  virtual uint8_t get_flag_byte() const;
  virtual ~CoreObjectC() = default;

 protected:
  CoreObjectC(const CoreObjectC& other) = default;
  CoreObjectC& operator=(const CoreObjectC& other) = default;

  uint8_t m_flag_byte = 1;
};

// Releases an object that may be null: calling a member on a null pointer is undefined,
// so the "release of nothing does nothing" rule lives here.
inline void release_object(CoreObjectC* object) {
  if (object != nullptr) object->release();
}
