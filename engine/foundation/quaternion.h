#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

class Matrix3f;
struct SquadQuadrangle;

// Rotation quaternion stored W first: a rotation by angle a about the unit axis n is
// (cos(a/2), sin(a/2) * n). Interpolation never flips an operand to the shorter arc: callers
// that want the short way prepare their keys.
class Quaternion {
 public:
  // The zero quaternion.
  constexpr Quaternion() = default;
  constexpr Quaternion(float w, float x, float y, float z) : W(w), X(x), Y(y), Z(z) {}

  bool operator==(const Quaternion&) const = default;

  static const Quaternion IDENTITY;
  static const Quaternion ZERO;

  // Four-component dot product.
  static float Dot(const Quaternion& p, const Quaternion& q);
  static Quaternion Negate(const Quaternion& q);
  // Hamilton product p * q.
  static Quaternion Multiply(const Quaternion& p, const Quaternion& q);
  static Quaternion FromAxisAngle(float angle, const Vector3f& axis);
  // Without a vector part the angle is 0 and the axis (1, 0, 0).
  static void ToAxisAngle(const Quaternion& q, float& angle, Vector3f& axis);
  static Quaternion FromRotationMatrix(const Matrix3f& matrix);
  // q is not normalised first, so the zero quaternion gives the identity.
  static Matrix3f ToRotationMatrix(const Quaternion& q);
  // Conjugate over the squared norm; the zero quaternion stays zero.
  static Quaternion Inverse(const Quaternion& q);
  static Quaternion Exp(const Quaternion& q);
  static Quaternion Log(const Quaternion& q);
  static Quaternion Slerp(const Quaternion& p, const Quaternion& q, float t);
  // Slerp that winds `spins` extra half turns (pi * spins * t) along the way.
  static Quaternion SlerpExtraSpins(const Quaternion& p, const Quaternion& q, float t, int spins);
  // Another name for SlerpExtraSpins, used by the animation code.
  static Quaternion SlerpWithSpins(const Quaternion& p, const Quaternion& q, float t, int spins) {
    return SlerpExtraSpins(p, q, t, spins);
  }
  // Slerp(SlerpExtraSpins(P, Q, t, spins), SlerpExtraSpins(A, B, t, spins), 2t(1 - t)): P and Q
  // are the keys, A and B their inner control points. The four come in one named quadrangle
  // so that the keys and the control points cannot trade places unnoticed; write it with
  // designated initializers, {.P = p, .A = a, .B = b, .Q = q}, which the compiler checks.
  static Quaternion Squad(const SquadQuadrangle& corners, float t, int spins);

  float W = 0.0f;
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};

// The corners of a squad segment in the order they lie along it: the start key P, the start
// key's outgoing control point A, the end key's incoming control point B, the end key Q.
struct SquadQuadrangle {
  Quaternion P;
  Quaternion A;
  Quaternion B;
  Quaternion Q;
};

inline constexpr Quaternion Quaternion::IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Quaternion Quaternion::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace zel
