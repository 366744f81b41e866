#pragma once

// The ease curve of a segment between two keys, for the keyframe controllers and the engine's
// key tracks alike: u in [0, 1] mapped with constant acceleration over the share a at the
// start (the earlier key's ease out), constant speed, and constant deceleration over the share
// b at the end (the later key's ease in). Shares that add up to more than 1 are scaled down to
// add up to 1; shares of 0 leave u as it is.
inline float ease_curve(float u, float a, float b) {
  if (u == 0.0f || u == 1.0f) return u;
  const float d = a + b;
  if (d == 0.0f) return u;
  if (d > 1.0f) {
    a = a / d;
    b = b / d;
  }
  const float g = 1.0f / (2.0f - a - b);
  if (u < a) return g * u * u / a;
  if (u < 1.0f - b) return g * (2.0f * u - a);
  return 1.0f - g * (1.0f - u) * (1.0f - u) / b;
}
