/*
 * Evaluates one-dimensional cubic Bezier curves and inverts them by bisection, so that a key
 * segment's time curve can be mapped from normalised time to a curve parameter and then to a
 * value. EvalBezierSegment is the entry point; it calls SolveBezierParameter, which clamps and
 * then calls BisectBezierParameter.
 */
#include "engine/animation/bezier_curve.h"

#include <cmath>

namespace zel {

float EvalCubicBezier(float p0, float p1, float p2, float p3, float t) {
  // Power-basis coefficients. For p0..p3 = 0, 0, 1, 1: a = 0, b = 3, c = -2, and t = 0.5 gives
  // 0.75 - 0.25 = 0.5.
  const float a = 3.0f * (p1 - p0);
  const float b = 3.0f * (p2 - p1) - a;
  const float c = (p3 - p0) - a - b;
  return p0 + a * t + b * t * t + c * t * t * t;
}

float BisectBezierParameter(float& low, float& high, float p0, float p1, float p2, float p3,
                            float x) {
  const float a = 3.0f * (p1 - p0);
  const float b = 3.0f * (p2 - p1) - a;
  const float c = (p3 - p0) - a - b;
  float t = low;
  for (int step = 0; step < 50; ++step) {
    t = low + (high - low) * 0.5f;
    const float y = p0 + a * t + b * t * t + c * t * t * t;
    // The bisection assumes the curve rises with t, so an overshoot moves the upper bound down.
    if (y > x) {
      high = t;
    } else {
      low = t;
    }
    if (std::fabs(x - y) <= 0.0001f) break;
  }
  return t;
}

float SolveBezierParameter(float p0, float p1, float p2, float p3, float x) {
  if (x >= 1.0f) return 1.0f;
  if (x <= 0.0f) return 0.0f;
  float low = 0.0f;
  float high = 1.0f;
  return BisectBezierParameter(low, high, p0, p1, p2, p3, x);
}

void EvalBezierSegment(float u, float y0, float y1, float out_time, float in_time,
                       float out_value, float in_value, float& result) {
  // With out_time = in_time = 1/3, the time control points are 0, 1/3, 2/3, 1, so a = 1 and b = c
  // = 0; the curve is x = t, and s comes out within 0.0001 of u.
  const float s = SolveBezierParameter(0.0f, out_time, 1.0f - in_time, 1.0f, u);
  const float r = 1.0f - s;
  result = y0 * r * r * r + 3.0f * (y0 + out_value) * s * r * r +
           3.0f * (y1 + in_value) * s * s * r + y1 * s * s * s;
}

}  // namespace zel
