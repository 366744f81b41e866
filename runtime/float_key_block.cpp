/*
 * Allocates a block and its key slots in one piece, and frees both with the last reference.
 */
#include "runtime/float_key_block.h"

FloatKeyBlockC* FloatKeyBlockC::create(size_t capacity) {
  void* storage = ::operator new(slots_offset() + capacity * sizeof(FloatKeyC));
  return new (storage) FloatKeyBlockC(capacity);
}

void FloatKeyBlockC::drop() {
  if (--m_references > 0) return;
  this->~FloatKeyBlockC();
  ::operator delete(this);
}
