/*
 * Builds a Kochanek-Bartels spline as one Hermite cubic per segment. The constructor derives each
 * segment's A, B, C and D coefficients from its two keys, their neighbours and the tension,
 * continuity and bias at each key. Position and derivative queries map a time to a segment and u
 * through the base class's GetKeyInfo, then evaluate the cubic. Arc length integrates the speed
 * numerically, while variation integrates a squared polynomial in closed form. The coefficient
 * arrays are allocated only when there is at least one segment, and every evaluator checks
 * SegmentCount before indexing them.
 */
#include "engine/foundation/tcb_curve.h"

#include <algorithm>

#include "engine/foundation/romberg_integral.h"

namespace zel {

namespace {

// The times are moved into the base, which checks them itself.
int CountWithArrays(int segment_count, const Vector3f* points, const float* tension,
                    const float* continuity, const float* bias) {
  // A missing point or shape array makes the base see zero segments, so the coefficient arrays are
  // never built or read.
  const bool complete =
      points != nullptr && tension != nullptr && continuity != nullptr && bias != nullptr;
  return complete ? segment_count : 0;
}

// 2 dt / span, where a span of zero (three keys at one time) contributes no tangent.
float Adjustment(float dt, float span) { return span != 0.0f ? 2.0f * dt / span : 0.0f; }

}  // namespace

TCBCurve::TCBCurve(int segment_count, std::unique_ptr<float[]> times,
                   std::unique_ptr<Vector3f[]> points, std::unique_ptr<float[]> tension,
                   std::unique_ptr<float[]> continuity, std::unique_ptr<float[]> bias)
    : SegmentedCurve(CountWithArrays(segment_count, points.get(), tension.get(), continuity.get(),
                                     bias.get()),
                     std::move(times)),
      Points(std::move(points)), Tension(std::move(tension)), Continuity(std::move(continuity)),
      Bias(std::move(bias)) {
  const int n = SegmentCount;
  if (n < 1) return;
  A = std::make_unique<Vector3f[]>(n);
  B = std::make_unique<Vector3f[]>(n);
  C = std::make_unique<Vector3f[]>(n);
  D = std::make_unique<Vector3f[]>(n);
  // The end keys stand in for their missing neighbours: (0, 0, 1, 2) first, (n-2, n-1, n, n)
  // last.
  for (int k = 0; k < n; ++k) ComputeSegment(std::max(k - 1, 0), k, k + 1, std::min(k + 2, n));
}

TCBCurve::~TCBCurve() = default;

// Fills the cubic of segment i1, from key i1 to key i2, using i0 and i3 as neighbours.
void TCBCurve::ComputeSegment(int i0, int i1, int i2, int i3) {
  const float* t = Times.get();
  const Vector3f* p = Points.get();
  const Vector3f delta = Vector3f::Subtract(p[i2], p[i1]);
  const float dt = t[i2] - t[i1];

  // Scales the tangent for uneven key spacing: with equal spacing, dt = 1 and span = 2 give 1. In
  // the first segment i0 = i1, so the span is dt alone and the incoming chord p[i1] - p[i0] is
  // zero.
  const float adj0 = Adjustment(dt, t[i2] - t[i0]);
  const float out0 =
      0.5f * adj0 * (1.0f - Tension[i1]) * (1.0f + Continuity[i1]) * (1.0f + Bias[i1]);
  const float out1 =
      0.5f * adj0 * (1.0f - Tension[i1]) * (1.0f - Continuity[i1]) * (1.0f - Bias[i1]);
  // With tension, continuity and bias at 0 and adj0 = 1, out0 = out1 = 0.5, so the outgoing
  // tangent is (p[i2] - p[i0]) / 2.
  const Vector3f tangent_out = Vector3f::Add(Vector3f::Scale(delta, out1),
                                             Vector3f::Scale(Vector3f::Subtract(p[i1], p[i0]), out0));

  const float adj1 = Adjustment(dt, t[i3] - t[i1]);
  const float in0 =
      0.5f * adj1 * (1.0f - Tension[i2]) * (1.0f - Continuity[i2]) * (1.0f + Bias[i2]);
  const float in1 =
      0.5f * adj1 * (1.0f - Tension[i2]) * (1.0f + Continuity[i2]) * (1.0f - Bias[i2]);
  // The incoming tangent at key i2 mixes this segment's chord with the next one, and a zero span
  // drops it to zero.
  const Vector3f tangent_in = Vector3f::Add(Vector3f::Scale(Vector3f::Subtract(p[i3], p[i2]), in1),
                                            Vector3f::Scale(delta, in0));

  // These are Hermite coefficients in u. At u = 1, A + B + C + D = p[i1] + delta = p[i2], so each
  // segment meets both of its keys whatever the shape parameters.
  A[i1] = p[i1];
  B[i1] = tangent_out;
  C[i1] = Vector3f::Subtract(
      Vector3f::Subtract(Vector3f::Scale(delta, 3.0f), Vector3f::Scale(tangent_out, 2.0f)),
      tangent_in);
  D[i1] = Vector3f::Add(Vector3f::Add(Vector3f::Scale(delta, -2.0f), tangent_out), tangent_in);
}

void TCBCurve::GetSegmentParameter(float t, int& segment, float& u) const {
  float local = 0.0f;
  GetKeyInfo(t, segment, local);
  const float duration = SegmentDuration(segment);
  // A zero-duration segment evaluates at u = 0, which is its first key.
  u = duration != 0.0f ? local / duration : 0.0f;
}

Vector3f TCBCurve::GetPosition(float t) const {
  if (SegmentCount < 1) return Vector3f::ZERO;
  int i = 0;
  float u = 0.0f;
  GetSegmentParameter(t, i, u);
  // Horner form of A + u(B + u(C + u D)).
  const Vector3f inner = Vector3f::Add(C[i], Vector3f::Scale(D[i], u));
  const Vector3f middle = Vector3f::Add(B[i], Vector3f::Scale(inner, u));
  return Vector3f::Add(A[i], Vector3f::Scale(middle, u));
}

Vector3f TCBCurve::GetFirstDerivative(float t) const {
  if (SegmentCount < 1) return Vector3f::ZERO;
  int i = 0;
  float u = 0.0f;
  GetSegmentParameter(t, i, u);
  // Derivative in u, B + u(2C + 3u D), in Horner form.
  const Vector3f inner = Vector3f::Add(Vector3f::Scale(C[i], 2.0f), Vector3f::Scale(D[i], 3.0f * u));
  return Vector3f::Add(B[i], Vector3f::Scale(inner, u));
}

Vector3f TCBCurve::GetSecondDerivative(float t) const {
  if (SegmentCount < 1) return Vector3f::ZERO;
  int i = 0;
  float u = 0.0f;
  GetSegmentParameter(t, i, u);
  return Vector3f::Add(Vector3f::Scale(C[i], 2.0f), Vector3f::Scale(D[i], 6.0f * u));
}

Vector3f TCBCurve::GetThirdDerivative(float t) const {
  if (SegmentCount < 1) return Vector3f::ZERO;
  int i = 0;
  float u = 0.0f;
  GetSegmentParameter(t, i, u);
  return Vector3f::Scale(D[i], 6.0f);
}

// Out-of-range segments give 0. Otherwise this is the same expression as GetFirstDerivative with
// time placed directly where u goes.
float TCBCurve::GetSpeedKey(int segment, float time) const {
  if (segment < 0 || segment >= SegmentCount) return 0.0f;
  const Vector3f inner =
      Vector3f::Add(Vector3f::Scale(C[segment], 2.0f), Vector3f::Scale(D[segment], 3.0f * time));
  return Vector3f::Length(Vector3f::Add(B[segment], Vector3f::Scale(inner, time)));
}

float TCBCurve::GetLengthKey(int segment, float t0, float t1) const {
  // The speed is integrated numerically over the local interval.
  return RombergIntegral(t0, t1, [this, segment](float time) { return GetSpeedKey(segment, time); });
}

float TCBCurve::GetVariationKey(int segment, float t0, float t1, const Vector3f& origin,
                                const Vector3f& direction) const {
  if (segment < 0 || segment >= SegmentCount) return 0.0f;
  // |P0 + P1 t + P2 t^2 + P3 t^3|^2 expanded into c0 + c1 t + ... + c6 t^6.
  const Vector3f p0 = Vector3f::Subtract(A[segment], origin);
  const Vector3f p1 = Vector3f::Subtract(B[segment], direction);
  const Vector3f& p2 = C[segment];
  const Vector3f& p3 = D[segment];
  using V = Vector3f;
  // c[k] sums Dot(pi, pj) over i + j = k, so each pair with i different from j appears twice.
  const float c[7] = {V::Dot(p0, p0),
                      2.0f * V::Dot(p0, p1),
                      V::Dot(p1, p1) + 2.0f * V::Dot(p0, p2),
                      2.0f * (V::Dot(p0, p3) + V::Dot(p1, p2)),
                      V::Dot(p2, p2) + 2.0f * V::Dot(p1, p3),
                      2.0f * V::Dot(p2, p3),
                      V::Dot(p3, p3)};
  // Antiderivative sum of c[k] t^(k+1) / (k+1), by Horner's rule.
  const auto integral = [&c](float t) {
    // Horner's rule builds c6/7 down to c0/1. The final factor t makes the antiderivative 0 at t =
    // 0, so c = {1, 0, ...} gives t.
    float value = c[6] / 7.0f;
    for (int k = 5; k >= 0; --k) value = c[k] / static_cast<float>(k + 1) + t * value;
    return t * value;
  };
  return integral(t1) - integral(t0);
}

}  // namespace zel
