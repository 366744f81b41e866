#pragma once

#include "runtime/vector2.h"

// A 2D affine transform for row vectors: (x, y) maps to x*row[0] + y*row[1] + row[2].
// Default-constructed it is all zeros, not the identity.
class Matrix2x3C {
 public:
  Matrix2x3C() = default;
  Matrix2x3C(const Matrix2x3C& other) = default;
  Matrix2x3C& operator=(const Matrix2x3C& other) = default;
  virtual ~Matrix2x3C() = default;

  void set_identity();
  // Identity with row[2] = t.
  void set_translation(const Vector2C& t);
  // Identity with row[0].x = s.x and row[1].y = s.y.
  void set_scale(const Vector2C& s);
  // Counter-clockwise by angle radians: (x, y) -> (x cos - y sin, x sin + y cos).
  void set_rotation(float angle);

  // this x b: applies this matrix first and b second.
  Matrix2x3C operator*(const Matrix2x3C& b) const;

  // p mapped by m.
  static Vector2C transform(const Matrix2x3C& m, const Vector2C& p);

  Vector2C row[3];
};
