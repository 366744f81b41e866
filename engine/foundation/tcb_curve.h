#pragma once

#include <memory>

#include "engine/foundation/segmented_curve.h"

namespace zel {

// Kochanek-Bartels spline (tension, continuity, bias) through 3D key points. Each segment is the
// cubic A + B u + C u^2 + D u^3 in u = local time / segment duration, passing through its two
// keys whatever the shape parameters. Arc length and variation integrate the cubic in local time.
class TCBCurve : public SegmentedCurve {
 public:
  // Takes ownership of the five arrays of segment_count + 1 values each. A segment count of at
  // least 2 is the normal case; a single segment uses its end keys as their own neighbours, and
  // a curve without segments (or with a missing array) evaluates to the zero vector.
  TCBCurve(int segment_count, std::unique_ptr<float[]> times, std::unique_ptr<Vector3f[]> points,
           std::unique_ptr<float[]> tension, std::unique_ptr<float[]> continuity,
           std::unique_ptr<float[]> bias);
  ~TCBCurve() override;

  Vector3f GetPosition(float t) const override;
  // The derivatives are taken in u, not in time.
  Vector3f GetFirstDerivative(float t) const override;
  Vector3f GetSecondDerivative(float t) const override;
  Vector3f GetThirdDerivative(float t) const override;

  // |B + tau (2C + 3 tau D)|, evaluated at the local time tau itself.
  float GetSpeedKey(int segment, float time) const override;
  float GetLengthKey(int segment, float t0, float t1) const override;
  // Exact integral of |X(tau) - (origin + tau direction)|^2 with X(tau) = A + B tau + C tau^2 +
  // D tau^3.
  float GetVariationKey(int segment, float t0, float t1, const Vector3f& origin,
                        const Vector3f& direction) const override;

  const Vector3f* GetPoints() const { return Points.get(); }
  const float* GetTension() const { return Tension.get(); }
  const float* GetContinuity() const { return Continuity.get(); }
  const float* GetBias() const { return Bias.get(); }

 private:
  void ComputeSegment(int i0, int i1, int i2, int i3);
  // Segment and u for the time t (u = 0 in a segment of zero duration).
  void GetSegmentParameter(float t, int& segment, float& u) const;

  std::unique_ptr<Vector3f[]> Points;
  std::unique_ptr<float[]> Tension;
  std::unique_ptr<float[]> Continuity;
  std::unique_ptr<float[]> Bias;
  std::unique_ptr<Vector3f[]> A;
  std::unique_ptr<Vector3f[]> B;
  std::unique_ptr<Vector3f[]> C;
  std::unique_ptr<Vector3f[]> D;
};

}  // namespace zel
