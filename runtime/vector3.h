#pragma once

// A 3D vector. Polymorphic only through its destructor; that shape is part of the module
// interface.
class Vector3C {
 public:
  Vector3C() = default;
  Vector3C(float x_value, float y_value, float z_value) : x(x_value), y(y_value), z(z_value) {}
  Vector3C(const Vector3C& other) = default;
  Vector3C& operator=(const Vector3C& other) = default;
  virtual ~Vector3C() = default;

  bool operator==(const Vector3C& other) const {
    return x == other.x && y == other.y && z == other.z;
  }

  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
