#pragma once

#include <cstdint>

namespace zel {

// Version of a scene stream; loaders compare GetValue() with the thresholds of their classes.
struct StreamVersion {
  int32_t Major = -1;
  int32_t Minor = -1;

  // Major * 100 + Minor.
  int32_t GetValue() const { return Major * 100 + Minor; }
  // Major 1..9 and Minor 0..99.
  bool IsValid() const { return Major >= 1 && Major <= 9 && Minor >= 0 && Minor <= 99; }

  // Parses the 21-byte file header ("Vexor3D Version 1.06" and its terminator); (-1, -1) unless
  // the text is exactly 20 characters, starts with "Vexor3D Version " and the rest reads as
  // "%1d.%2d". `size` is the number of bytes available at `header`.
  static StreamVersion FromHeader(const char* header, int32_t size);
};

}  // namespace zel
