/*
 * Splits a curve into timed segments and turns global queries into per-segment ones. GetKeyInfo
 * maps a time to a segment and a local time. GetLength, GetTime and GetVariation then sum or
 * search over the pure virtual per-segment hooks. Segment lengths and their running totals are
 * cached on first use by ComputeLengths, which the const queries fill through the mutable arrays.
 */
#include "engine/foundation/segmented_curve.h"

#include <cmath>

#include "engine/foundation/math_constants.h"

namespace zel {

namespace {

// A count below 1 or missing times both give 0, so the curve never claims segments it has no keys
// for.
int ValidCount(int segment_count, const float* times) {
  return (segment_count >= 1 && times != nullptr) ? segment_count : 0;
}

}  // namespace

SegmentedCurve::SegmentedCurve(int segment_count, std::unique_ptr<float[]> times)
    : Curve(0.0f, 0.0f), SegmentCount(ValidCount(segment_count, times.get())),
      Times(std::move(times)) {
  // Times holds SegmentCount + 1 keys, so Times[SegmentCount] is the last one: times {0, 1, 3}
  // with count 2 give the range 0 to 3.
  if (SegmentCount > 0) {
    TMin = Times[0];
    TMax = Times[SegmentCount];
  } else if (Times) {
    TMin = TMax = Times[0];
  }
}

SegmentedCurve::~SegmentedCurve() = default;

void SegmentedCurve::GetKeyInfo(float t, int& segment, float& local_time) const {
  const int n = SegmentCount;
  if (t <= Times[0]) {
    segment = 0;
    local_time = 0.0f;
    return;
  }
  // Times past the end clamp to the last segment's full duration: with times {0, 1, 3}, t = 5
  // gives segment 1 and local time 2.
  if (t >= Times[n]) {
    segment = n - 1;
    local_time = Times[n] - Times[n - 1];
    return;
  }
  // A NaN time matches no segment and ends up in the last one.
  segment = n - 1;
  // The first key strictly above t picks the segment: t = 2 fails 2 < 1 and passes 2 < 3, giving
  // segment 1 and local time 1.
  for (int i = 0; i < n; ++i) {
    if (t < Times[i + 1]) {
      segment = i;
      break;
    }
  }
  local_time = t - Times[segment];
}

void SegmentedCurve::ComputeLengths() const {
  // Lengths doubles as the built flag, and both arrays are filled locally before being moved in
  // together.
  if (Lengths) return;
  const int n = SegmentCount;
  auto lengths = std::make_unique<float[]>(n);
  auto accumulated = std::make_unique<float[]>(n);
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    lengths[i] = GetLengthKey(i, 0.0f, SegmentDuration(i));
    sum += lengths[i];
    accumulated[i] = sum;
  }
  Lengths = std::move(lengths);
  AccumulatedLengths = std::move(accumulated);
}

float SegmentedCurve::GetLength(float t0, float t1) const {
  if (SegmentCount < 1) return 0.0f;
  int i0 = 0;
  int i1 = 0;
  float local0 = 0.0f;
  float local1 = 0.0f;
  GetKeyInfo(t0, i0, local0);
  GetKeyInfo(t1, i1, local1);
  // When both ends fall in one segment, a single per-segment integral between the two local times
  // is used.
  if (i0 >= i1) return GetLengthKey(i0, local0, local1);
  ComputeLengths();
  // With times {0, 1, 3}, t0 = 0.5 and t1 = 2.5, the length is segment 0 from 0.5 to 1 plus
  // segment 1 from 0 to 1.5, with no whole segments between.
  float length = GetLengthKey(i0, local0, SegmentDuration(i0));
  for (int i = i0 + 1; i < i1; ++i) length += Lengths[i];
  length += GetLengthKey(i1, 0.0f, local1);
  return length;
}

float SegmentedCurve::GetTime(float length, int iterations, float tolerance) const {
  if (SegmentCount < 1 || length <= 0.0f) return TMin;
  ComputeLengths();
  const int n = SegmentCount;
  // Lengths at or past the total clamp to the end time, so the search below finds a running total
  // above length.
  if (length >= AccumulatedLengths[n - 1]) return TMax;

  int segment = n - 1;
  for (int i = 0; i < n; ++i) {
    if (AccumulatedLengths[i] > length) {
      segment = i;
      break;
    }
  }
  // Totals {2, 5} and length 3 give segment 1 with 1 left to cover inside it.
  const float remaining = segment > 0 ? length - AccumulatedLengths[segment - 1] : length;
  // The segment's length is positive: its accumulated length rose past `length`.
  float local = SegmentDuration(segment) * remaining / Lengths[segment];
  // Newton's method on the segment's arc length, whose derivative in local time is the speed; the
  // first guess assumes constant speed.
  for (int step = 0; step < iterations; ++step) {
    const float difference = GetLengthKey(segment, 0.0f, local) - remaining;
    if (std::fabs(difference) <= tolerance) return Times[segment] + local;
    local = local - difference / GetSpeedKey(segment, local);
  }
  return MAX;
}

float SegmentedCurve::GetVariation(float t0, float t1, const Vector3f* p0,
                                   const Vector3f* p1) const {
  // An empty interval has no variation; its chord would have an infinite slope.
  if (SegmentCount < 1 || t1 == t0) return 0.0f;
  const Vector3f start = p0 != nullptr ? *p0 : GetPosition(t0);
  const Vector3f end = p1 != nullptr ? *p1 : GetPosition(t1);
  // Chord direction per unit time, so start + slope * (t - t0) is the chord's point at time t.
  const Vector3f slope = Vector3f::Divide(Vector3f::Subtract(end, start), t1 - t0);

  int i0 = 0;
  int i1 = 0;
  float local0 = 0.0f;
  float local1 = 0.0f;
  GetKeyInfo(t0, i0, local0);
  GetKeyInfo(t1, i1, local1);
  float variation = 0.0f;
  for (int i = i0; i <= i1; ++i) {
    // The chord's point at the segment's start time, so the line runs in local time as well.
    const Vector3f origin = Vector3f::Add(start, Vector3f::Scale(slope, Times[i] - t0));
    const float from = i == i0 ? local0 : 0.0f;
    const float to = i == i1 ? local1 : SegmentDuration(i);
    variation += GetVariationKey(i, from, to, origin, slope);
  }
  return variation;
}

}  // namespace zel
