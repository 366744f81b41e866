/*
 * Derives view axes from a modelview matrix, and turns vectors about an axis through a
 * quaternion's rotation matrix.
 */
#include "engine/effects/view_axes.h"

#include <GL/gl.h>

#include <cmath>

#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"

namespace zel {

namespace {
constexpr float kDegreesToRadians = 0.01745329252f;
}  // namespace

ViewAxes ViewAxes::FromModelview(const float m[16]) {
  ViewAxes axes;
  // Column-major storage puts the matrix's first row at 0, 4 and 8 and its second row at 1, 5 and
  // 9.
  axes.Right = {m[0], m[4], m[8]};
  axes.Up = {m[1], m[5], m[9]};
  axes.Facing = Vector3f::Cross(axes.Right, axes.Up);
  return axes;
}

ViewAxes ViewAxes::Current() {
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  return FromModelview(m);
}

Vector3f ViewAxes::Roll(const Vector3f& v, const Vector3f& axis, float degrees) {
  // A quaternion turns by twice its angle, so 90 degrees gives half = 0.785 radians.
  const float half = degrees * kDegreesToRadians * 0.5f;
  const float s = std::sin(half);
  const Quaternion q{std::cos(half), axis.X * s, axis.Y * s, axis.Z * s};
  return Matrix3f::Transform(Quaternion::ToRotationMatrix(q), v);
}

}  // namespace zel
