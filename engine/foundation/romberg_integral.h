#pragma once

namespace zel {

// Romberg integration of order 5 of f over [a, b]: a trapezoid start, four halvings of the step
// and Richardson extrapolation with the factors 4, 16, 64 and 256. `f` is called as f(float) and
// returns float; it is called 17 times.
template <class Function>
float RombergIntegral(float a, float b, const Function& f) {
  constexpr int kOrder = 5;
  float rows[2][kOrder] = {};
  float h = b - a;
  rows[0][0] = 0.5f * h * (f(a) + f(b));
  for (int level = 2, points = 1; level <= kOrder; ++level, points *= 2, h *= 0.5f) {
    // Trapezoid rule at half the step: only the new midpoints are evaluated.
    float sum = 0.0f;
    for (int i = 1; i <= points; ++i) sum += f(a + h * (static_cast<float>(i) - 0.5f));
    rows[1][0] = 0.5f * (rows[0][0] + h * sum);
    for (int k = 1, factor = 4; k < level; ++k, factor *= 4) {
      rows[1][k] = (static_cast<float>(factor) * rows[1][k - 1] - rows[0][k - 1]) /
                   static_cast<float>(factor - 1);
    }
    for (int k = 0; k < level; ++k) rows[0][k] = rows[1][k];
  }
  return rows[0][kOrder - 1];
}

}  // namespace zel
