/*
 * release deletes through the virtual destructor; the flag byte is plain storage.
 */
#include "runtime/core_object.h"

void CoreObjectC::release() { delete this; }

void CoreObjectC::set_flag_byte(uint8_t flag) { m_flag_byte = flag; }

uint8_t CoreObjectC::get_flag_byte() const { return m_flag_byte; }
