#pragma once

class Matrix2x3C;

// A 2D point or vector of the layout. Polymorphic only through its destructor; that
// shape is part of the module interface.
class Vector2C {
 public:
  Vector2C() = default;
  Vector2C(float x_value, float y_value) : x(x_value), y(y_value) {}
  Vector2C(const Vector2C& other) = default;
  Vector2C& operator=(const Vector2C& other) = default;
  virtual ~Vector2C() = default;

  Vector2C operator+(const Vector2C& other) const { return Vector2C(x + other.x, y + other.y); }
  Vector2C operator-() const { return Vector2C(-x, -y); }
  Vector2C operator*(float s) const { return Vector2C(s * x, s * y); }
  // Maps the point by m (row vector on the left) in place.
  Vector2C& operator*=(const Matrix2x3C& m);
  bool operator==(const Vector2C& other) const { return x == other.x && y == other.y; }

  float x = 0.0f;
  float y = 0.0f;
};
