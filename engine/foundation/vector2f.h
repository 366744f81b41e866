#pragma once

namespace zel {

// Texture coordinates and 2D points.
class Vector2f {
 public:
  constexpr Vector2f() = default;
  constexpr Vector2f(float x, float y) : X(x), Y(y) {}

  bool operator==(const Vector2f&) const = default;

  float X = 0.0f;
  float Y = 0.0f;
};

}  // namespace zel
