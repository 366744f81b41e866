#pragma once

#include <climits>
#include <cmath>
#include <cstdint>

// The one float-to-int conversion of the runtime: truncation toward zero, and INT_MIN for
// NaN and for values outside the int range, as the x86 conversion instruction gives them.
inline int32_t float_to_int(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}
