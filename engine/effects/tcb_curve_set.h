#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/tcb_curve.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/tri_mesh.h"

namespace zel {

// The stored fields that shape a seeded random set of TCB curves and the range drawn of them,
// in stream order; the same order gives the parameter keys from 10240 on.
struct TCBCurveParameters {
  int32_t Layout = 0;  // 0 box, 1 growing box, 2 bundle between two points, 3 chain of points
  int32_t CurveCount = 10;
  int32_t SegmentCount = 8;  // keys per curve: one more
  float BoxSizeX = 100.0f;
  float BoxSizeY = 100.0f;
  float BoxSizeZ = 100.0f;
  float Tension = 0.0f;
  float Continuity = 0.0f;
  float Bias = 0.0f;
  int32_t Seed = 0;
  int32_t SampleCount = 50;  // points per drawn strip
  float StartParameter = 0.0f;
  float EndParameter = 1.0f;
  float LineWidth = 1.0f;

  template <class Fields>
  void StreamFields(Fields& fields) {
    fields.Value(Layout);
    fields.Value(CurveCount);
    fields.Value(SegmentCount);
    fields.Value(BoxSizeX);
    fields.Value(BoxSizeY);
    fields.Value(BoxSizeZ);
    fields.Value(Tension);
    fields.Value(Continuity);
    fields.Value(Bias);
    fields.Value(Seed);
    fields.Value(SampleCount);
    fields.Value(StartParameter);
    fields.Value(EndParameter);
    fields.Value(LineWidth);
  }
};

// The curves of a TCBCurveParameters and their samples. The curves are built again only when a
// shaping field changes (the generator reseeded each time, so the same fields give the same
// curves) and sampled again only when the range changes. The layouts between points use the
// distinct vertex positions of the target mesh, collected once.
class TCBCurveSet {
 public:
  // Builds no set larger than this many keys, or samples, over all curves.
  static constexpr int64_t MAX_KEYS = 1 << 20;
  static constexpr int64_t MAX_SAMPLES = 1 << 22;

  // Collects the points on the first call, then builds or resamples as the fields require.
  void Refresh(const TCBCurveParameters& parameters, const TriMesh& mesh);

  void CollectPoints(const TriMesh& mesh);
  // Frees and builds the curves and their (unfilled) sample arrays from the fields, reading the
  // points' positions from the mesh; none when their keys, coefficients and samples do not fit
  // in the document's effect memory.
  void BuildCurves(const TCBCurveParameters& parameters, const TriMesh& mesh);
  // Samples every curve from the start to the end parameter; false (the samples not valid, and
  // sampled again at the next refresh) when the frame's effect budget cannot take them.
  bool SampleCurves(float start, float end);
  // True when the samples are those of the current curves and range.
  bool IsSampled() const { return m_sampled; }
  // What the curves, their keys and samples, and the points take of the document's memory.
  int64_t GetHeldBytes() const { return m_memory.Held() + m_points_memory.Held(); }

  bool HasCollectedPoints() const { return m_points_collected; }
  // The first vertex of each distinct position of the target.
  const std::vector<int32_t>& GetPoints() const { return m_points; }
  const std::vector<std::unique_ptr<TCBCurve>>& GetCurves() const { return m_curves; }
  // One array of sample-count points per curve.
  const std::vector<std::vector<Vector3f>>& GetSamples() const { return m_samples; }
  // Points per curve's samples.
  int32_t GetSampleCount() const { return m_sample_count; }
  int32_t GetBuildCount() const { return m_build_count; }
  int32_t GetSampleRunCount() const { return m_sample_run_count; }

 private:
  bool ShapeChanged(const TCBCurveParameters& parameters) const;

  bool m_points_collected = false;
  std::vector<int32_t> m_points;
  std::vector<std::unique_ptr<TCBCurve>> m_curves;
  std::vector<std::vector<Vector3f>> m_samples;
  int32_t m_sample_count = 0;
  // The fields the curves were built with; none at first, so the first refresh builds.
  bool m_built = false;
  TCBCurveParameters m_built_fields;
  float m_built_start = 3.4028235e38f;
  float m_built_end = 3.4028235e38f;
  int32_t m_build_count = 0;
  int32_t m_sample_run_count = 0;
  bool m_sampled = false;
  // The keys, samples and curves; the points apart, collected once.
  EffectMemory m_memory;
  EffectMemory m_points_memory;
};

}  // namespace zel
