/*
 * Checks the Romberg integral and the TCB curve built from keys of time, point, tension,
 * continuity and bias. It covers positions and three derivatives against a hand-expanded cubic,
 * passage through every key, clamping outside the key times, arc length in local time, inverting
 * length to time, the squared-distance variation from the chord, even sampling, and curves with
 * one segment, coincident keys, no segments or a null point array. MakeCurve builds every curve
 * with one shared tension, continuity and bias for all keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/foundation/math_constants.h"
#include "engine/foundation/romberg_integral.h"
#include "engine/foundation/tcb_curve.h"

namespace zel {
namespace {

using V = Vector3f;

void ExpectVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-6f) {
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

// Builds a curve through the keys with one tension, continuity and bias for every key.
std::unique_ptr<TCBCurve> MakeCurve(const std::vector<float>& times, const std::vector<V>& points,
                                    float tension = 0.0f, float continuity = 0.0f,
                                    float bias = 0.0f) {
  // The curve is given keys − 1 segments and takes ownership of all five arrays through moves, so
  // one key gives a curve with no segments.
  const size_t keys = times.size();
  auto t = std::make_unique<float[]>(keys);
  auto p = std::make_unique<V[]>(keys);
  auto tn = std::make_unique<float[]>(keys);
  auto cn = std::make_unique<float[]>(keys);
  auto bs = std::make_unique<float[]>(keys);
  for (size_t i = 0; i < keys; ++i) {
    t[i] = times[i];
    p[i] = points[i];
    tn[i] = tension;
    cn[i] = continuity;
    bs[i] = bias;
  }
  return std::make_unique<TCBCurve>(static_cast<int>(keys) - 1, std::move(t), std::move(p),
                                    std::move(tn), std::move(cn), std::move(bs));
}

const std::vector<float> kTimes = {0.0f, 1.0f, 2.0f};
// A right-angle path: along x, then along y.
const std::vector<V> kCorner = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};

TEST(RombergIntegralTest, ExactForLowDegreeAndAccurateForSmooth) {
  // x⁴ over 0..1 is 1/5, and 3x² − x over −1..2 is (8 − 2) − (−1 − 0.5) = 7.5.
  EXPECT_FLOAT_EQ(RombergIntegral(0.0f, 1.0f, [](float x) { return x * x * x * x; }), 0.2f);
  EXPECT_FLOAT_EQ(RombergIntegral(-1.0f, 2.0f, [](float x) { return 3.0f * x * x - x; }), 7.5f);
  EXPECT_NEAR(RombergIntegral(0.0f, Pi(), [](float x) { return std::sin(x); }), 2.0f, 1e-5f);
  // An empty interval gives exactly 0, whatever the integrand.
  EXPECT_EQ(RombergIntegral(1.0f, 1.0f, [](float) { return 5.0f; }), 0.0f);
  int calls = 0;
  RombergIntegral(0.0f, 1.0f, [&calls](float) { return ++calls, 1.0f; });
  // Counts the integrand calls for a constant function, so any change to the number of refinement
  // levels shows up here.
  EXPECT_EQ(calls, 17);
}

TEST(TCBCurveTest, HandComputedSegment) {
  // Segment 0 of the corner curve: TOut = (1, 0, 0), TIn = (0.5, 0.5, 0), so C = (0.5, -0.5, 0)
  // and D = (-0.5, 0.5, 0).
  const auto curve = MakeCurve(kTimes, kCorner);
  // With u = 0.5 and A = 0, B = TOut: x = 0.5 + 0.125 − 0.0625 = 0.5625, y = −0.125 + 0.0625.
  ExpectVector({0.5625f, -0.0625f, 0.0f}, curve->GetPosition(0.5f), 0.0f);
  ExpectVector({1.125f, -0.125f, 0.0f}, curve->GetFirstDerivative(0.5f), 0.0f);
  // The second derivative is 2C + 6Du = (1 − 1.5, −1 + 1.5, 0); the third is 6D.
  ExpectVector({-0.5f, 0.5f, 0.0f}, curve->GetSecondDerivative(0.5f), 0.0f);
  ExpectVector({-3.0f, 3.0f, 0.0f}, curve->GetThirdDerivative(0.5f), 0.0f);
  EXPECT_EQ(curve->GetMinTime(), 0.0f);
  EXPECT_EQ(curve->GetMaxTime(), 2.0f);
}

struct ShapeCase {
  float tension, continuity, bias;
};

// Uses uneven key spacing and tension, continuity and bias at and past their usual extremes, so
// that no shape setting moves a curve off its keys.
TEST(TCBCurveTest, PassesThroughEveryKeyAtItsTime) {
  const std::vector<float> times = {0.0f, 0.5f, 2.0f, 2.25f, 4.0f};
  const std::vector<V> points = {
      {0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, -1.0f}, {3.0f, -1.0f, 0.5f}, {2.0f, 2.0f, 2.0f}, {-1.0f, 0.0f, 4.0f}};
  const ShapeCase shapes[] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {-0.5f, 0.7f, -0.3f}, {0.3f, -1.0f, 1.0f}};
  for (const ShapeCase& s : shapes) {
    const auto curve = MakeCurve(times, points, s.tension, s.continuity, s.bias);
    for (size_t k = 0; k < times.size(); ++k) {
      ExpectVector(points[k], curve->GetPosition(times[k]), 2e-6f);
    }
    // Outside the range: the end keys.
    ExpectVector(points.front(), curve->GetPosition(-3.0f), 0.0f);
    // The last key is reached as the end of the last segment, so it gets the same small tolerance
    // as the inner keys; the start clamp is exact.
    ExpectVector(points.back(), curve->GetPosition(100.0f), 2e-6f);
  }
}

TEST(TCBCurveTest, EvenlySpacedCollinearKeysGiveAUniformLine) {
  const auto curve = MakeCurve({0.0f, 1.0f, 2.0f, 3.0f},
                               {{0.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 4.0f}, {6.0f, 0.0f, 8.0f}, {9.0f, 0.0f, 12.0f}});
  // Each unit of time moves (3,0,4), which is 5 long: 0..3 is 15, 0.5..2.25 is 1.75 × 5 = 8.75,
  // and length 7.5 maps back to time 1.5.
  ExpectVector({4.5f, 0.0f, 6.0f}, curve->GetPosition(1.5f));
  EXPECT_NEAR(curve->GetLength(0.0f, 3.0f), 15.0f, 1e-5f);
  EXPECT_NEAR(curve->GetLength(0.5f, 2.25f), 8.75f, 1e-5f);
  EXPECT_NEAR(curve->GetTime(7.5f, 10, 1e-6f), 1.5f, 1e-5f);
  // The line lies on its own chord, so its variation is 0.
  EXPECT_NEAR(curve->GetVariation(0.0f, 3.0f, nullptr, nullptr), 0.0f, 1e-6f);
}

// Arc length by summing chords of many samples.
double PolylineLength(const Curve& curve, float t0, float t1, int steps) {
  // Summing chords slightly underestimates an arc; with 20,000 steps the gap stays well inside the
  // 0.2% tolerance used below.
  double length = 0.0;
  V previous = curve.GetPosition(t0);
  for (int i = 1; i <= steps; ++i) {
    const V p = curve.GetPosition(t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(steps));
    length += V::Length(V::Subtract(p, previous));
    previous = p;
  }
  return length;
}

TEST(TCBCurveTest, ArcLengthMatchesDenseSampling) {
  // With unit segment durations local time and u coincide, so the length is the geometric one.
  const auto curve = MakeCurve({0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
                               {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 1.0f},
                                {4.0f, 0.0f, 1.0f}, {4.0f, -1.0f, -1.0f}},
                               0.2f, -0.1f, 0.3f);
  const struct {
    float t0, t1;
  } spans[] = {{0.0f, 4.0f}, {0.25f, 0.75f}, {0.6f, 3.2f}, {1.0f, 2.0f}};
  for (const auto& s : spans) {
    const double reference = PolylineLength(*curve, s.t0, s.t1, 20000);
    EXPECT_NEAR(curve->GetLength(s.t0, s.t1), reference, 2e-3 * reference) << s.t0 << ".." << s.t1;
  }
}

TEST(TCBCurveTest, LengthIsIntegratedInLocalTime) {
  // Straight, evenly spaced keys two seconds apart: each segment is X(u) = P + u (6, 0, 8), so
  // B = (6, 0, 8), C = D = 0 and the speed |B| = 10 is taken at the local time itself, over
  // local times 0..2: each segment counts 20, twice its geometric length.
  const auto line = MakeCurve({0.0f, 2.0f, 4.0f}, {{0.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 8.0f}, {12.0f, 0.0f, 16.0f}});
  const struct {
    float t0, t1, length;
  } line_spans[] = {{0.0f, 2.0f, 20.0f}, {0.0f, 4.0f, 40.0f}, {0.0f, 1.0f, 10.0f}, {1.0f, 3.0f, 20.0f},
                    {2.5f, 4.0f, 15.0f}};
  for (const auto& s : line_spans) {
    EXPECT_NEAR(line->GetLength(s.t0, s.t1), s.length, 1e-4f) << s.t0 << ".." << s.t1;
  }

  // Keys 0, 1, 4 on the x axis one second apart: segment 0 is x(u) = u - u^2 + u^3, segment 1
  // x(u) = 1 + 2u + 2u^2 - u^3, both rising, so every length is the distance travelled:
  // x0(0.5) = 0.375, x1(0.5) = 2.375.
  const auto bend = MakeCurve({0.0f, 1.0f, 2.0f}, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}});
  ExpectVector({0.375f, 0.0f, 0.0f}, bend->GetPosition(0.5f));
  ExpectVector({2.375f, 0.0f, 0.0f}, bend->GetPosition(1.5f));
  const struct {
    float t0, t1, length;
  } bend_spans[] = {{0.0f, 1.0f, 1.0f}, {0.0f, 0.5f, 0.375f}, {0.5f, 1.5f, 2.0f}, {0.0f, 2.0f, 4.0f},
                    {1.5f, 2.0f, 1.625f}};
  for (const auto& s : bend_spans) {
    EXPECT_NEAR(bend->GetLength(s.t0, s.t1), s.length, 1e-5f) << s.t0 << ".." << s.t1;
  }
}

TEST(TCBCurveTest, GetTimeInvertsGetLength) {
  const auto curve = MakeCurve({0.0f, 1.0f, 2.0f, 3.0f},
                               {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {2.0f, 0.0f, 1.0f}, {3.0f, 2.0f, 2.0f}});
  const float total = curve->GetLength(0.0f, 3.0f);
  for (float fraction : {0.1f, 0.33f, 0.5f, 0.9f}) {
    const float s = total * fraction;
    // Looks for the time at which the length from the start equals s; the check then measures back
    // from 0 to that time.
    const float t = curve->GetTime(s, 20, 1e-5f);
    ASSERT_NE(t, MAX);
    EXPECT_NEAR(curve->GetLength(0.0f, t), s, 1e-4f);
  }
  EXPECT_EQ(curve->GetTime(0.0f, 20, 1e-5f), 0.0f);
  // A length at or below 0 gives the first key time, and one past the total gives the last key
  // time.
  EXPECT_EQ(curve->GetTime(-1.0f, 20, 1e-5f), 0.0f);
  EXPECT_EQ(curve->GetTime(total * 2.0f, 20, 1e-5f), 3.0f);
  // With 0 as the second argument no time is found, and MAX comes back.
  EXPECT_EQ(curve->GetTime(total * 0.5f, 0, 1e-5f), MAX);
}

TEST(TCBCurveTest, VariationMatchesNumericIntegral) {
  const auto curve = MakeCurve({0.0f, 1.0f, 2.0f, 3.0f},
                               {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 0.0f}, {2.0f, -1.0f, 1.0f}, {3.0f, 0.0f, 0.0f}});
  const struct {
    float t0, t1;
  } spans[] = {{0.0f, 3.0f}, {0.2f, 0.8f}, {0.5f, 2.5f}};
  for (const auto& s : spans) {
    const V p0 = curve->GetPosition(s.t0);
    const V p1 = curve->GetPosition(s.t1);
    // Midpoint rule on the squared distance to the chord.
    const int steps = 20000;
    double reference = 0.0;
    // The chord point is placed linearly in time between the span's end positions, to match the
    // quantity GetVariation integrates.
    const double h = (s.t1 - s.t0) / steps;
    for (int i = 0; i < steps; ++i) {
      const float t = static_cast<float>(s.t0 + (i + 0.5) * h);
      const float a = (t - s.t0) / (s.t1 - s.t0);
      const V chord = V::Add(p0, V::Scale(V::Subtract(p1, p0), a));
      reference += V::SquaredLength(V::Subtract(curve->GetPosition(t), chord)) * h;
    }
    EXPECT_NEAR(curve->GetVariation(s.t0, s.t1, nullptr, nullptr), reference, 1e-4 + 1e-4 * reference);
    // Given end points are used instead of the curve's.
    EXPECT_FLOAT_EQ(curve->GetVariation(s.t0, s.t1, &p0, &p1),
                    curve->GetVariation(s.t0, s.t1, nullptr, nullptr));
  }
  // A zero-width span gives exactly 0.
  EXPECT_EQ(curve->GetVariation(1.5f, 1.5f, nullptr, nullptr), 0.0f);
}

TEST(CurveTest, SamplePositions) {
  const auto curve = MakeCurve(kTimes, kCorner);
  V two[2];
  // With two samples they fall exactly on the two end times; exact equality means the same
  // evaluation as GetPosition.
  curve->SamplePositions(0.5f, 1.75f, 2, two);
  EXPECT_EQ(two[0], curve->GetPosition(0.5f));
  EXPECT_EQ(two[1], curve->GetPosition(1.75f));

  V five[5];
  // Five samples over 0..2 step by (2 − 0) / 4 = 0.5 and include both ends.
  curve->SamplePositions(0.0f, 2.0f, 5, five);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i], curve->GetPosition(0.5f * static_cast<float>(i)));

  // One sample is the start position (no 0/0 step); none writes nothing.
  V one[2] = {{9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}};
  curve->SamplePositions(0.5f, 1.5f, 1, one);
  EXPECT_EQ(one[0], curve->GetPosition(0.5f));
  EXPECT_EQ(one[1], V(9.0f, 9.0f, 9.0f));
  curve->SamplePositions(0.5f, 1.5f, 0, one + 1);
  curve->SamplePositions(0.5f, 1.5f, -4, one + 1);
  EXPECT_EQ(one[1], V(9.0f, 9.0f, 9.0f));
}

bool Finite(const V& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

TEST(TCBCurveTest, DegenerateCurvesStayFinite) {
  // A single segment uses its end keys as their own neighbours.
  const auto single = MakeCurve({0.0f, 1.0f}, {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
  ExpectVector({0.0f, 0.0f, 0.0f}, single->GetPosition(0.0f));
  ExpectVector({2.0f, 0.0f, 0.0f}, single->GetPosition(1.0f));
  EXPECT_NEAR(single->GetLength(0.0f, 1.0f), 2.0f, 1e-5f);

  // Every key at one time: no 0/0 anywhere.
  const auto stacked = MakeCurve({1.0f, 1.0f, 1.0f}, kCorner);
  for (float t : {0.0f, 1.0f, 2.0f}) {
    EXPECT_TRUE(Finite(stacked->GetPosition(t)));
    EXPECT_TRUE(Finite(stacked->GetFirstDerivative(t)));
  }
  // All keys at time 1 leave no time to integrate over, so the length is 0 and time 1 is the only
  // answer.
  EXPECT_EQ(stacked->GetLength(0.0f, 2.0f), 0.0f);
  EXPECT_EQ(stacked->GetTime(1.0f, 10, 1e-5f), 1.0f);

  // All keys at one point: length 0, so every length maps to the end.
  const auto still = MakeCurve(kTimes, {{1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}});
  EXPECT_EQ(still->GetLength(0.0f, 2.0f), 0.0f);
  // With zero total length, any positive length is past the end and maps to the last key time, 2.
  EXPECT_EQ(still->GetTime(0.5f, 10, 1e-5f), 2.0f);

  // No segments, or a missing array: the zero vector and zero lengths.
  const auto empty = MakeCurve({0.5f}, {{1.0f, 2.0f, 3.0f}});
  EXPECT_EQ(empty->GetPosition(0.5f), V::ZERO);
  EXPECT_EQ(empty->GetLength(0.0f, 1.0f), 0.0f);
  // With no segments, GetTime gives the single key's time.
  EXPECT_EQ(empty->GetTime(1.0f, 10, 1e-5f), 0.5f);
  EXPECT_EQ(empty->GetVariation(0.0f, 1.0f, nullptr, nullptr), 0.0f);
  // The point array is null, so the curve has nothing to evaluate: it reports no segments although
  // 2 were asked for.
  TCBCurve missing(2, std::make_unique<float[]>(3), nullptr, std::make_unique<float[]>(3),
                   std::make_unique<float[]>(3), std::make_unique<float[]>(3));
  EXPECT_EQ(missing.GetPosition(0.5f), V::ZERO);
  EXPECT_EQ(missing.GetSegmentCount(), 0);
}

}  // namespace
}  // namespace zel
