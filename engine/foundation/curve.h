#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

// A parametric 3D curve over [t min, t max].
class Curve {
 public:
  Curve(float t_min, float t_max) : TMin(t_min), TMax(t_max) {}
  virtual ~Curve() = default;
  Curve(const Curve&) = delete;
  Curve& operator=(const Curve&) = delete;

  virtual Vector3f GetPosition(float t) const = 0;
  virtual Vector3f GetFirstDerivative(float t) const = 0;
  virtual Vector3f GetSecondDerivative(float t) const = 0;
  virtual Vector3f GetThirdDerivative(float t) const = 0;
  // Arc length between the times t0 and t1.
  virtual float GetLength(float t0, float t1) const = 0;
  // The time at arc length `length` from t min, found by at most `iterations` Newton steps to
  // within `tolerance`; MAX when the steps run out.
  virtual float GetTime(float length, int iterations, float tolerance) const = 0;
  // Integral of the squared distance between the curve and its chord over [t0, t1]. Missing end
  // points (null) are taken from the curve.
  virtual float GetVariation(float t0, float t1, const Vector3f* p0, const Vector3f* p1) const = 0;

  // out[i] = GetPosition(t0 + i * (t1 - t0) / (count - 1)) for i in [0, count). `out` holds
  // `count` points. Nothing is written for count <= 0; count 1 gives the position at t0.
  void SamplePositions(float t0, float t1, int count, Vector3f* out) const;

  float GetMinTime() const { return TMin; }
  float GetMaxTime() const { return TMax; }

 protected:
  float TMin;
  float TMax;
};

}  // namespace zel
