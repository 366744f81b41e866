#pragma once

// An RGBA colour, 0 to 1 per channel in normal use. A plain record of four floats.
struct ColorC {
  ColorC() = default;
  ColorC(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};
