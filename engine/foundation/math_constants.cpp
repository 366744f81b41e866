/*
 * Each constant is computed once, in a function-local static, on its first call. The derived
 * constants call Pi, so its value is settled before theirs.
 */
#include "engine/foundation/math_constants.h"

#include <cmath>

namespace zel {

float Pi() {
  static const float pi = 4.0f * std::atan(1.0f);
  return pi;
}

float HalfPi() {
  static const float half_pi = Pi() * 0.5f;
  return half_pi;
}

float DegreesToRadians() {
  static const float factor = Pi() * (1.0f / 180.0f);
  return factor;
}

float RadiansToDegrees() {
  static const float factor = 180.0f / Pi();
  return factor;
}

}  // namespace zel
