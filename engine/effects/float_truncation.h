#pragma once

#include <cmath>
#include <cstdint>

namespace zel {

// Truncation towards zero into 32 bits; values outside the range are held at its ends and NaN
// gives 0, where a plain conversion is undefined.
inline int32_t TruncateTowardZero(float value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace zel
