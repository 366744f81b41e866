#pragma once

namespace zel {

// An RGB colour of three floats; black is (0, 0, 0).
class ColorRGB {
 public:
  constexpr ColorRGB() = default;
  constexpr ColorRGB(float r, float g, float b) : R(r), G(g), B(b) {}

  bool operator==(const ColorRGB&) const = default;

  float R = 0.0f;
  float G = 0.0f;
  float B = 0.0f;
};

}  // namespace zel
