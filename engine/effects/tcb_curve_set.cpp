#include "engine/effects/tcb_curve_set.h"

#include <algorithm>

#include "engine/effects/held_vertices.h"
#include "engine/effects/unique_positions.h"
#include "platform/system/crt_random.h"
#include "runtime/frame_budget.h"

namespace zel {

namespace {

constexpr float kRandScale = 1.0f / 32767.0f;

// A coordinate uniform in [-size / 2, size / 2], in extended precision and rounded once.
float RandomCoordinate(float size) {
  const long double r = static_cast<long double>(platform::crt_rand());
  return static_cast<float>(r * static_cast<long double>(kRandScale) *
                                static_cast<long double>(size) -
                            static_cast<long double>(size) * 0.5L);
}

// The coordinates are drawn z first.
Vector3f RandomInBox(float sx, float sy, float sz) {
  Vector3f p;
  p.Z = RandomCoordinate(sz);
  p.Y = RandomCoordinate(sy);
  p.X = RandomCoordinate(sx);
  return p;
}

// Floats as numbers: a NaN always differs.
bool Differs(float a, float b) { return !(a == b); }

}  // namespace

bool TCBCurveSet::ShapeChanged(const TCBCurveParameters& p) const {
  const TCBCurveParameters& b = m_built_fields;
  return !m_built || p.Layout != b.Layout || p.CurveCount != b.CurveCount ||
         p.SegmentCount != b.SegmentCount || Differs(p.BoxSizeX, b.BoxSizeX) ||
         Differs(p.BoxSizeY, b.BoxSizeY) || Differs(p.BoxSizeZ, b.BoxSizeZ) ||
         Differs(p.Tension, b.Tension) || Differs(p.Continuity, b.Continuity) ||
         Differs(p.Bias, b.Bias) || p.Seed != b.Seed || p.SampleCount != b.SampleCount;
}

void TCBCurveSet::Refresh(const TCBCurveParameters& parameters, const TriMesh& mesh) {
  if (!m_points_collected) CollectPoints(mesh);
  if (ShapeChanged(parameters)) {
    BuildCurves(parameters, mesh);
    m_built = true;
    m_built_fields = parameters;
  } else if (m_sampled && !Differs(parameters.StartParameter, m_built_start) &&
             !Differs(parameters.EndParameter, m_built_end)) {
    return;
  }
  if (!SampleCurves(parameters.StartParameter, parameters.EndParameter)) return;
  m_built_start = parameters.StartParameter;
  m_built_end = parameters.EndParameter;
}

void TCBCurveSet::CollectPoints(const TriMesh& mesh) {
  m_points_collected = true;
  UniquePositions unique = UniquePositions::Of(ReadVertices(mesh), HeldVertexCount(mesh));
  // Without room for them there are no points: the layouts between points build nothing.
  if (!m_points_memory.Take(static_cast<int64_t>(unique.First.size() * sizeof(int32_t)))) return;
  m_points = std::move(unique.First);
}

void TCBCurveSet::BuildCurves(const TCBCurveParameters& p, const TriMesh& mesh) {
  ++m_build_count;
  // New lists, not the old ones cleared: those would keep their capacity beyond the count.
  std::vector<std::unique_ptr<TCBCurve>>().swap(m_curves);
  std::vector<std::vector<Vector3f>>().swap(m_samples);
  m_memory.Release();
  m_sampled = false;
  m_sample_count = 0;
  platform::crt_srand(static_cast<uint32_t>(p.Seed));
  if (p.CurveCount < 1 || p.SegmentCount < 3) return;
  const int32_t n = p.SegmentCount;
  const int64_t keys = static_cast<int64_t>(p.CurveCount) * (static_cast<int64_t>(n) + 1);
  const int32_t sample_count = std::max(0, p.SampleCount);
  if (keys > MAX_KEYS || static_cast<int64_t>(p.CurveCount) * sample_count > MAX_SAMPLES) return;
  const bool between_points = p.Layout == 2 || p.Layout == 3;
  if (p.Layout < 0 || p.Layout > 3 || (between_points && m_points.empty())) return;
  // A key is a time, a point and three shape values; a segment the curve's four coefficient
  // points; a sample is a point. A curve is its object (112 bytes), its places in the two lists
  // (32) and malloc's header and rounding on its eleven blocks (the object, five key arrays,
  // four coefficient arrays and its samples), up to 23 bytes each: 408 at most, rounded up.
  // Measured, a curve takes about 300 beside its keys, segments and samples. (A block of
  // 128 KB or more is mapped in whole pages, less than 4 KB more, which is not counted.)
  constexpr int64_t kKeyBytes = 4 * sizeof(float) + sizeof(Vector3f);
  constexpr int64_t kSegmentBytes = 4 * sizeof(Vector3f);
  constexpr int64_t kCurveBytes = 416;
  static_assert(sizeof(TCBCurve) + sizeof(std::unique_ptr<TCBCurve>) +
                    sizeof(std::vector<Vector3f>) + 11 * 24 <=
                kCurveBytes);
  const int64_t segments = static_cast<int64_t>(p.CurveCount) * n;
  if (!m_memory.Take(keys * kKeyBytes + segments * kSegmentBytes +
                     static_cast<int64_t>(p.CurveCount) *
                         (sample_count * static_cast<int64_t>(sizeof(Vector3f)) + kCurveBytes))) {
    return;
  }
  m_curves.reserve(static_cast<size_t>(p.CurveCount));
  m_samples.reserve(static_cast<size_t>(p.CurveCount));

  const auto m = static_cast<uint32_t>(m_points.size());
  const int32_t held = HeldVertexCount(mesh);
  auto point = [&](uint32_t index) -> Vector3f {
    const int32_t vertex = m_points[index];
    // A vertex the mesh no longer holds stands at the origin.
    return vertex < held ? ReadVertices(mesh)[vertex] : Vector3f{};
  };
  const float d = 1.0f / static_cast<float>(n);
  for (int32_t i = 0; i < p.CurveCount; ++i) {
    const size_t count = static_cast<size_t>(n) + 1;
    auto times = std::make_unique<float[]>(count);
    auto points = std::make_unique<Vector3f[]>(count);
    auto tension = std::make_unique<float[]>(count);
    auto continuity = std::make_unique<float[]>(count);
    auto bias = std::make_unique<float[]>(count);
    times[0] = 0.0f;
    for (int32_t j = 1; j <= n; ++j) times[j] = times[j - 1] + d;
    std::fill(tension.get(), tension.get() + count, p.Tension);
    std::fill(continuity.get(), continuity.get() + count, p.Continuity);
    std::fill(bias.get(), bias.get() + count, p.Bias);
    if (p.Layout == 0) {
      for (int32_t j = 0; j <= n; ++j) points[j] = RandomInBox(p.BoxSizeX, p.BoxSizeY, p.BoxSizeZ);
    } else if (p.Layout == 1) {
      for (int32_t j = 0; j <= n; ++j) {
        points[j] = RandomInBox(times[j] * p.BoxSizeX, times[j] * p.BoxSizeY, times[j] * p.BoxSizeZ);
      }
    } else {
      const uint32_t s = p.Layout == 2 ? static_cast<uint32_t>(p.CurveCount) % m
                                       : static_cast<uint32_t>(i) % m;
      points[0] = point(s);
      for (int32_t j = 1; j < n; ++j) points[j] = RandomInBox(p.BoxSizeX, p.BoxSizeY, p.BoxSizeZ);
      points[n] = point(s + 1 == m ? 0 : s + 1);
    }
    m_curves.push_back(std::make_unique<TCBCurve>(n, std::move(times), std::move(points),
                                                  std::move(tension), std::move(continuity),
                                                  std::move(bias)));
    // Made in place, not copied from one array made beside them and counted nowhere.
    m_samples.emplace_back(static_cast<size_t>(sample_count));
  }
  m_sample_count = sample_count;
}

bool TCBCurveSet::SampleCurves(float start, float end) {
  m_sampled = false;
  if (!FrameBudgetC::take_all(FrameBudgetC::STEPS,
                             static_cast<int64_t>(m_curves.size()) * m_sample_count)) {
    return false;
  }
  ++m_sample_run_count;
  for (size_t i = 0; i < m_curves.size(); ++i) {
    m_curves[i]->SamplePositions(start, end, m_sample_count, m_samples[i].data());
  }
  m_sampled = true;
  return true;
}

}  // namespace zel
