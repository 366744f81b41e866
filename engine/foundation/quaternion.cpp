/*
 * Implements quaternion arithmetic and conversions to and from axis-angle and rotation matrices.
 * Exp and Log go between unit quaternions and pure ones. Slerp, its spinning variant and Squad
 * interpolate between keys. ClampedAcos keeps every angle finite when keys drift slightly off unit
 * length, and Blend forms the weighted sums that the interpolations divide by sin(angle).
 */
#include "engine/foundation/quaternion.h"

#include <cmath>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/matrix3f.h"

namespace zel {

namespace {

// acos with its argument clamped to [-1, 1], so keys that drifted past unit length never give NaN.
float ClampedAcos(float value) {
  // Example: a dot product of 1.0000001 gives 0, not NaN.
  if (value <= -1.0f) return Pi();
  if (value >= 1.0f) return 0.0f;
  return std::acos(value);
}

// (a * p + b * q) / divisor, component by component.
Quaternion Blend(float a, const Quaternion& p, float b, const Quaternion& q, float divisor) {
  return {(a * p.W + b * q.W) / divisor, (a * p.X + b * q.X) / divisor,
          (a * p.Y + b * q.Y) / divisor, (a * p.Z + b * q.Z) / divisor};
}

}  // namespace

float Quaternion::Dot(const Quaternion& p, const Quaternion& q) {
  return p.W * q.W + p.X * q.X + p.Y * q.Y + p.Z * q.Z;
}

Quaternion Quaternion::Negate(const Quaternion& q) { return {-q.W, -q.X, -q.Y, -q.Z}; }

// Hamilton product: the order matters, and Multiply(p, q) generally differs from Multiply(q, p).
Quaternion Quaternion::Multiply(const Quaternion& p, const Quaternion& q) {
  return {p.W * q.W - p.X * q.X - p.Y * q.Y - p.Z * q.Z,
          p.W * q.X + p.X * q.W + p.Y * q.Z - p.Z * q.Y,
          p.W * q.Y - p.X * q.Z + p.Y * q.W + p.Z * q.X,
          p.W * q.Z + p.X * q.Y - p.Y * q.X + p.Z * q.W};
}

// The axis is used as given, so only a unit axis gives a unit quaternion.
Quaternion Quaternion::FromAxisAngle(float angle, const Vector3f& axis) {
  const float half = angle / 2.0f;
  const float s = std::sin(half);
  return {std::cos(half), s * axis.X, s * axis.Y, s * axis.Z};
}

// A zero vector part, as in the identity, has no axis. It reports angle 0 about X.
void Quaternion::ToAxisAngle(const Quaternion& q, float& angle, Vector3f& axis) {
  const float squared = q.X * q.X + q.Y * q.Y + q.Z * q.Z;
  if (squared > 0.0f) {
    angle = 2.0f * ClampedAcos(q.W);
    const float length = std::sqrt(squared);
    axis = {q.X / length, q.Y / length, q.Z / length};
  } else {
    angle = 0.0f;
    axis = {1.0f, 0.0f, 0.0f};
  }
}

Quaternion Quaternion::FromRotationMatrix(const Matrix3f& matrix) {
  const auto& m = matrix.m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion result;
  // With a positive trace, r = 2W. Example: the identity has trace 3, so r = 2, W = 1 and X, Y, Z
  // are 0.
  if (trace > 0.0f) {
    float r = std::sqrt(trace + 1.0f);
    result.W = r / 2.0f;
    r = 0.5f / r;
    result.X = (m[2][1] - m[1][2]) * r;
    result.Y = (m[0][2] - m[2][0]) * r;
    result.Z = (m[1][0] - m[0][1]) * r;
    return result;
  }
  // Picks the largest diagonal entry so r stays well away from 0. Example: a half turn about X has
  // diagonal (1, -1, -1), so i = 0, r = 2, X = 1 and W = 0.
  int i = 0;
  if (m[1][1] > m[0][0]) i = 1;
  if (m[2][2] > m[i][i]) i = 2;
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  float* xyz[3] = {&result.X, &result.Y, &result.Z};
  float r = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
  *xyz[i] = r / 2.0f;
  r = 0.5f / r;
  result.W = (m[k][j] - m[j][k]) * r;
  *xyz[j] = (m[j][i] + m[i][j]) * r;
  *xyz[k] = (m[k][i] + m[i][k]) * r;
  return result;
}

Matrix3f Quaternion::ToRotationMatrix(const Quaternion& q) {
  const float tx = 2.0f * q.X;
  const float ty = 2.0f * q.Y;
  const float tz = 2.0f * q.Z;
  return {1.0f - (ty * q.Y + tz * q.Z), tx * q.Y - tz * q.W,           tx * q.Z + ty * q.W,
          tx * q.Y + tz * q.W,          1.0f - (tx * q.X + tz * q.Z),  ty * q.Z - tx * q.W,
          tx * q.Z - ty * q.W,          ty * q.Z + tx * q.W,           1.0f - (tx * q.X + ty * q.Y)};
}

// Conjugate divided by the squared norm. A zero quaternion gives ZERO instead of dividing by 0.
Quaternion Quaternion::Inverse(const Quaternion& q) {
  const float n = q.W * q.W + q.X * q.X + q.Y * q.Y + q.Z * q.Z;
  if (n > 0.0f) return {q.W / n, -q.X / n, -q.Y / n, -q.Z / n};
  return ZERO;
}

Quaternion Quaternion::Exp(const Quaternion& q) {
  const float angle = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z);
  const float s = std::sin(angle);
  Quaternion result{std::cos(angle), q.X, q.Y, q.Z};
  // Near angle 0 the factor sin(angle)/angle is about 1, so the vector part is kept as is.
  if (std::fabs(s) >= EPSILON) {
    const float coefficient = s / angle;
    result.X = q.X * coefficient;
    result.Y = q.Y * coefficient;
    result.Z = q.Z * coefficient;
  }
  return result;
}

Quaternion Quaternion::Log(const Quaternion& q) {
  // With |W| >= 1 or sin near 0, the vector part is returned unscaled, which is its limit for
  // small angles.
  if (std::fabs(q.W) < 1.0f) {
    const float angle = ClampedAcos(q.W);
    const float s = std::sin(angle);
    if (std::fabs(s) >= EPSILON) {
      const float coefficient = angle / s;
      return {0.0f, q.X * coefficient, q.Y * coefficient, q.Z * coefficient};
    }
  }
  return {0.0f, q.X, q.Y, q.Z};
}

Quaternion Quaternion::Slerp(const Quaternion& p, const Quaternion& q, float t) {
  const float angle = ClampedAcos(Dot(p, q));
  // Nearly equal keys return p, avoiding a division by sin(angle) near 0.
  if (std::fabs(angle) < EPSILON) return p;
  return Blend(std::sin((1.0f - t) * angle), p, std::sin(t * angle), q, std::sin(angle));
}

Quaternion Quaternion::SlerpExtraSpins(const Quaternion& p, const Quaternion& q, float t,
                                       int spins) {
  const float angle = ClampedAcos(Dot(p, q));
  if (std::fabs(angle) < EPSILON) return p;
  // Adds spins half-turns of phase across t, turning the blend through extra revolutions between p
  // and q.
  const float phase = Pi() * static_cast<float>(spins) * t;
  return Blend(std::sin((1.0f - t) * angle - phase), p, std::sin(t * angle + phase), q,
               std::sin(angle));
}

// The weight 2t(1 - t) is 0 at both ends and 0.5 at t = 0.5. The curve therefore passes through P
// and Q and bends toward the A-B arc in between.
Quaternion Quaternion::Squad(const SquadQuadrangle& corners, float t, int spins) {
  return Slerp(SlerpExtraSpins(corners.P, corners.Q, t, spins),
               SlerpExtraSpins(corners.A, corners.B, t, spins), 2.0f * t * (1.0f - t));
}

}  // namespace zel
