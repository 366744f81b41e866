#pragma once

#include <memory>

#include "engine/foundation/curve.h"

namespace zel {

// A curve made of segments between ascending key times; segment i runs from times[i] to
// times[i + 1] and is evaluated in local time (t - times[i]). Arc lengths of the segments are
// computed the first time they are needed and kept.
class SegmentedCurve : public Curve {
 public:
  // Takes ownership of `times`, which holds segment_count + 1 ascending values. A curve without
  // segments (count < 1 or no times) has length 0 everywhere.
  SegmentedCurve(int segment_count, std::unique_ptr<float[]> times);
  ~SegmentedCurve() override;

  float GetLength(float t0, float t1) const override;
  float GetTime(float length, int iterations, float tolerance) const override;
  float GetVariation(float t0, float t1, const Vector3f* p0, const Vector3f* p1) const override;

  // Speed of segment `segment` at local time `time`.
  virtual float GetSpeedKey(int segment, float time) const = 0;
  // Arc length of segment `segment` between the local times t0 and t1.
  virtual float GetLengthKey(int segment, float t0, float t1) const = 0;
  // Integral over the local times [t0, t1] of the squared distance between segment `segment`
  // and the line origin + t * direction.
  virtual float GetVariationKey(int segment, float t0, float t1, const Vector3f& origin,
                                const Vector3f& direction) const = 0;

  // The segment that holds t and the local time in it; times outside the range clamp to the
  // first or last segment's end. Needs at least one segment.
  void GetKeyInfo(float t, int& segment, float& local_time) const;

  int GetSegmentCount() const { return SegmentCount; }
  const float* GetTimes() const { return Times.get(); }

 protected:
  // Duration of segment i.
  float SegmentDuration(int i) const { return Times[i + 1] - Times[i]; }
  void ComputeLengths() const;

  int SegmentCount;
  std::unique_ptr<float[]> Times;
  mutable std::unique_ptr<float[]> Lengths;
  mutable std::unique_ptr<float[]> AccumulatedLengths;
};

}  // namespace zel
