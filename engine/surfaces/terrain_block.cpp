/*
 * Keeps the per-block data of a terrain page's quadtree and the per-pass decisions made from it.
 * Initialize lays out a block and its descendants over the page's samples and links vertex
 * dependencies. It must run before ComputeGeometry, which reads X, Y and Stride and walks the same
 * child indices to fill deltas, max deltas and boxes from the leaves up. Each pass then sets a
 * block's interval (far or close) and its visibility flags, and calls EnableVertices, which
 * compares each delta with that interval before any distance test.
 */
#include "engine/surfaces/terrain_block.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/box3.h"
#include "engine/foundation/frustum.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/plane.h"
#include "engine/scene/camera.h"
#include "engine/surfaces/terrain_page.h"
#include "engine/surfaces/terrain_vertex.h"

namespace zel {

namespace {

// Marker for an interval with no upper end, also returned by Factor when a + b is not positive.
constexpr float kUnbounded = 3.4028235e38f;

// q(a, b) = a / (a + b)^2, unbounded when a + b <= 0.
float Factor(float a, float b) {
  // Example: a = 3, b = 1 gives 3 / 16. With a the horizontal and b the vertical squared eye
  // distance, tolerance / q is the delta above which the far test in EnableVertices enables a
  // sample.
  const float sum = a + b;
  return sum <= 0.0f ? kUnbounded : a / (sum * sum);
}

// Squared distances from e to the nearer and the farther end of [low, high]; near 0 inside.
void RangeDistances(float e, float low, float high, float& near_sq, float& far_sq) {
  // Example: e = 5 on [2, 4] gives near 1 and far 9; e = 3 gives near 0 and far 1.
  const float to_low = (e - low) * (e - low);
  const float to_high = (e - high) * (e - high);
  near_sq = (e >= low && e <= high) ? 0.0f : std::min(to_low, to_high);
  far_sq = std::max(to_low, to_high);
}

}  // namespace

// Row-major index of sample (X + i * Stride, Y + j * Stride) in a grid of width size, wrapping at
// 65536. Example: size 9, X = 2, Y = 0, Stride = 1 gives 2, 3, 4, 11, 12, 13, 20, 21, 22.
void TerrainBlock::GetSampleIndices(uint16_t size, uint16_t samples[9]) const {
  for (int32_t j = 0; j < 3; ++j) {
    for (int32_t i = 0; i < 3; ++i) {
      samples[3 * j + i] = static_cast<uint16_t>((X + i * Stride) + (Y + j * Stride) * size);
    }
  }
}

void TerrainBlock::GetVertices(uint16_t size, TerrainVertex* records,
                               TerrainVertex* vertices[9]) const {
  uint16_t samples[9];
  GetSampleIndices(size, samples);
  for (int32_t k = 0; k < 9; ++k) vertices[k] = &records[samples[k]];
}

void TerrainBlock::Initialize(TerrainPage& page, uint16_t index, uint8_t x, uint8_t y,
                              uint8_t stride, bool even) {
  // The range [0, unbounded] sends every delta to the distance test in EnableVertices until a pass
  // narrows it.
  X = x;
  Y = y;
  Stride = stride;
  Flags = even ? EVEN : 0;
  IntervalLow = 0.0f;
  IntervalHigh = kUnbounded;

  TerrainVertex* v[9];
  GetVertices(page.GetSize(), page.GetVertexRecords(), v);
  // Each edge midpoint depends on this block's centre through one slot; the other slot is filled
  // by the neighbouring block sharing that midpoint, or across pages by the Stitch functions. The
  // centre depends on the ends of the diagonal RenderBlock splits along: 6 and 2 for even blocks,
  // 0 and 8 for odd ones.
  v[1]->Dependency[0] = v[4];
  v[3]->Dependency[1] = v[4];
  v[5]->Dependency[0] = v[4];
  v[7]->Dependency[1] = v[4];
  v[4]->Dependency[0] = even ? v[6] : v[0];
  v[4]->Dependency[1] = even ? v[2] : v[8];

  if (stride < 2) return;
  const uint8_t half = static_cast<uint8_t>(stride / 2);
  TerrainBlock* blocks = page.GetBlocks();
  // Children form a 2 x 2 grid at offsets 0 and stride with half the stride; the diagonal pair is
  // even. Example: root 0 of a size-9 page has stride 4 and gets children 1 to 4 at (0,0), (4,0),
  // (0,4), (4,4) with stride 2.
  const uint16_t first = static_cast<uint16_t>(4 * index + 1);
  const uint8_t xs = static_cast<uint8_t>(x + stride);
  const uint8_t ys = static_cast<uint8_t>(y + stride);
  blocks[first].Initialize(page, first, x, y, half, true);
  blocks[first + 1].Initialize(page, static_cast<uint16_t>(first + 1), xs, y, half, false);
  blocks[first + 2].Initialize(page, static_cast<uint16_t>(first + 2), x, ys, half, false);
  blocks[first + 3].Initialize(page, static_cast<uint16_t>(first + 3), xs, ys, half, true);
}

void TerrainBlock::ComputeGeometry(TerrainPage& page, uint16_t index) {
  Vector3f p[9];
  for (int32_t j = 0; j < 3; ++j) {
    for (int32_t i = 0; i < 3; ++i) {
      p[3 * j + i] = page.GetModelPosition(static_cast<uint8_t>(X + i * Stride),
                                           static_cast<uint8_t>(Y + j * Stride));
    }
  }
  // Each delta is the squared gap between a sample's height and the mean of the two corners it
  // lies between: edge midpoints use their edge's ends, the centre the diagonal its parity
  // selects. Example: corners at 10 and 14 with a midpoint at 15 give (12 - 15)^2 = 9.
  auto squared = [](float v) { return v * v; };
  Delta[0] = squared((p[2].Z + p[0].Z) * 0.5f - p[1].Z);
  Delta[1] = squared((p[8].Z + p[2].Z) * 0.5f - p[5].Z);
  Delta[2] = squared((p[8].Z + p[6].Z) * 0.5f - p[7].Z);
  Delta[3] = squared((p[6].Z + p[0].Z) * 0.5f - p[3].Z);
  Delta[4] = IsEven() ? squared((p[2].Z + p[6].Z) * 0.5f - p[4].Z)
                      : squared((p[0].Z + p[8].Z) * 0.5f - p[4].Z);
  MaxDelta = *std::max_element(Delta, Delta + 5);
  BoxMin = Vector3f(p[0].X, p[0].Y, 0.0f);
  BoxMax = Vector3f(p[8].X, p[8].Y, 0.0f);

  if (Stride < 2) {
    BoxMin.Z = BoxMax.Z = p[0].Z;
    for (const Vector3f& q : p) {
      BoxMin.Z = std::min(BoxMin.Z, q.Z);
      BoxMax.Z = std::max(BoxMax.Z, q.Z);
    }
    return;
  }
  TerrainBlock* blocks = page.GetBlocks();
  const uint16_t first = static_cast<uint16_t>(4 * index + 1);
  for (uint16_t k = 0; k < 4; ++k) {
    TerrainBlock& child = blocks[first + k];
    // Children are computed first, so their MaxDelta and box are current when folded in.
    child.ComputeGeometry(page, static_cast<uint16_t>(first + k));
    MaxDelta = std::max(MaxDelta, child.MaxDelta);
    // The first child seeds the Z range because the Z of 0 set above is not a sample height.
    if (k == 0) {
      BoxMin.Z = child.BoxMin.Z;
      BoxMax.Z = child.BoxMax.Z;
    } else {
      BoxMin.Z = std::min(BoxMin.Z, child.BoxMin.Z);
      BoxMax.Z = std::max(BoxMax.Z, child.BoxMax.Z);
    }
  }
}

// The far test enables a sample when delta > tolerance / Factor(r, z). The largest Factor over all
// eye-to-box offsets gives IntervalLow, below which no delta in the block can pass; the smallest
// gives IntervalHigh, above which every delta passes. A non-positive tolerance leaves [0,
// unbounded], so each sample goes to the per-sample test.
void TerrainBlock::ComputeIntervalFar(const Vector3f& eye, float tolerance) {
  if (tolerance <= 0.0f) {
    IntervalLow = 0.0f;
    IntervalHigh = kUnbounded;
    return;
  }
  float z_near = 0.0f, z_far = 0.0f, x_near = 0.0f, x_far = 0.0f, y_near = 0.0f, y_far = 0.0f;
  RangeDistances(eye.Z, BoxMin.Z, BoxMax.Z, z_near, z_far);
  RangeDistances(eye.X, BoxMin.X, BoxMax.X, x_near, x_far);
  RangeDistances(eye.Y, BoxMin.Y, BoxMax.Y, y_near, y_far);
  const float r_near = x_near + y_near;
  const float r_far = x_far + y_far;
  float largest = 0.0f;
  // For fixed z, Factor(r, z) peaks at r = z with 1 / (4z), so the maximum lies at r_near when r's
  // range starts past z_near, at that peak when it straddles it, and at r_far when it ends before
  // it.
  if (r_near >= z_near) {
    largest = Factor(r_near, z_near);
  } else if (r_far > z_near) {
    largest = z_near <= 0.0f ? kUnbounded : 0.25f / z_near;
  } else {
    largest = Factor(r_far, z_near);
  }
  const float smallest = std::min(Factor(r_near, z_far), Factor(r_far, z_far));
  IntervalLow = tolerance / largest;
  IntervalHigh = smallest > 0.0f ? tolerance / smallest : kUnbounded;
}

// v is the absolute dot product of the direction's x-y part with the offset from the eye to each
// point (x ± length, y ± length), length being Stride spacings; the interval is tolerance times
// the least and greatest v.
void TerrainBlock::ComputeIntervalClose(const Vector3f& eye, const Vector3f& direction, float x,
                                        float y, float tolerance, float spacing) {
  if (tolerance <= 0.0f) {
    IntervalLow = 0.0f;
    IntervalHigh = kUnbounded;
    return;
  }
  const float length = static_cast<float>(Stride) * spacing;
  float smallest = kUnbounded;
  float largest = 0.0f;
  for (float sx : {1.0f, -1.0f}) {
    for (float sy : {1.0f, -1.0f}) {
      const float v = std::fabs(direction.X * (x - eye.X + sx * length) +
                                direction.Y * (y - eye.Y + sy * length));
      smallest = std::min(smallest, v);
      largest = std::max(largest, v);
    }
  }
  IntervalLow = tolerance * smallest;
  IntervalHigh = tolerance * largest;
}

void TerrainBlock::TestVisibility(const TerrainPage& page, const Camera& camera) {
  Flags |= TESTED;
  const bool visible = camera.HasDrawnView() ? MeetsDrawnView(page, camera)
                                             : MeetsStoredFrustum(page, camera);
  if (visible) {
    Flags |= VISIBLE;
  } else {
    Flags &= static_cast<uint8_t>(~VISIBLE);
  }
}

bool TerrainBlock::MeetsDrawnView(const TerrainPage& page, const Camera& camera) const {
  // The box goes where the page is drawn: through its render transform, whose columns carry
  // each model axis's direction and stretch.
  const Matrix4f& drawn = page.GetRenderTransform();
  const Vector3f centre = Vector3f::Scale(Vector3f::Add(BoxMin, BoxMax), 0.5f);
  const Vector3f half = Vector3f::Scale(Vector3f::Subtract(BoxMax, BoxMin), 0.5f);
  const Vector3f world_centre = Matrix4f::TransformPoint(drawn, centre);
  const float extents[3] = {half.X, half.Y, half.Z};
  // Out only when wholly behind one of the planes the frame is drawn with.
  for (int32_t p = 0; p < Camera::FRUSTUM_PLANES; ++p) {
    const Plane plane = camera.GetCullingPlane(p);
    // reach is the box's half-width along the plane normal, summed over the three transformed
    // model axes; added to the centre's signed distance it gives the box's most positive point.
    float reach = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
      const Vector3f axis(drawn.m[0][i], drawn.m[1][i], drawn.m[2][i]);
      reach += std::fabs(Vector3f::Dot(plane.Normal, axis) * extents[i]);
    }
    if (Vector3f::Dot(plane.Normal, world_centre) - plane.Constant + reach < 0.0f) return false;
  }
  return true;
}

bool TerrainBlock::MeetsStoredFrustum(const TerrainPage& page, const Camera& camera) const {
  // The box goes where the page is drawn: through its render transform, the frame the
  // simplification takes the eye into. Each model axis keeps its direction and its stretch.
  const Matrix4f& drawn = page.GetRenderTransform();
  const Vector3f centre = Vector3f::Scale(Vector3f::Add(BoxMin, BoxMax), 0.5f);
  const Vector3f half = Vector3f::Scale(Vector3f::Subtract(BoxMax, BoxMin), 0.5f);
  const Vector3f world_centre = Matrix4f::TransformPoint(drawn, centre);

  // The box in the camera's frame, where the frustum has its default axes.
  const Vector3f& eye = camera.GetLocation();
  auto to_camera = [&camera](const Vector3f& v) {
    return Vector3f(Vector3f::Dot(v, camera.GetLeft()), Vector3f::Dot(v, camera.GetUp()),
                    Vector3f::Dot(v, camera.GetDirection()));
  };
  Box3 box;
  box.Centre = to_camera(Vector3f::Subtract(world_centre, eye));
  const float extents[3] = {half.X, half.Y, half.Z};
  for (int32_t i = 0; i < 3; ++i) {
    Vector3f axis(drawn.m[0][i], drawn.m[1][i], drawn.m[2][i]);
    // Each axis is made unit length and the value Normalize returns scales the half-extent, so the
    // box keeps the transform's stretch.
    const float stretch = Vector3f::Normalize(axis);
    box.Axis[i] = to_camera(axis);
    box.Extent[i] = std::fabs(stretch * extents[i]);
  }
  Frustum frustum;
  frustum.LeftBound = camera.GetFrustumRight();
  frustum.UpBound = camera.GetFrustumTop();
  frustum.Near = camera.GetNear();
  frustum.Far = camera.GetFar();
  frustum.Update();
  return TestFrustumBox(frustum, box);
}

void TerrainBlock::EnableVertices(TerrainPage& page, const Vector3f& eye,
                                  const Vector3f& direction, bool close, float tolerance) {
  TerrainVertex* v[9];
  GetVertices(page.GetSize(), page.GetVertexRecords(), v);
  // Bottom, right, top and left midpoints, then the centre, with their deltas.
  static constexpr int32_t kSamples[5] = {1, 5, 7, 3, 4};
  // An enabled sample is skipped; a delta below IntervalLow cannot pass, and one above
  // IntervalHigh is enabled without the distance test.
  for (int32_t k = 0; k < 5; ++k) {
    const int32_t s = kSamples[k];
    const float delta = Delta[k];
    if (delta < IntervalLow || v[s]->Enabled) continue;
    if (delta > IntervalHigh) {
      v[s]->Enable();
      continue;
    }
    const Vector3f p = page.GetModelPosition(static_cast<uint8_t>(X + (s % 3) * Stride),
                                             static_cast<uint8_t>(Y + (s / 3) * Stride));
    bool enable = false;
    // Close: enable when t^2 * tolerance < delta, t being the x-y offset along the view direction.
    // Far: enable when q^2 * tolerance < r * delta, q being the vertical squared distance plus r.
    if (close) {
      const float t = (eye.X - p.X) * direction.X + (eye.Y - p.Y) * direction.Y;
      enable = t * t * tolerance < delta;
    } else {
      const float r = (eye.X - p.X) * (eye.X - p.X) + (eye.Y - p.Y) * (eye.Y - p.Y);
      const float q = (eye.Z - p.Z) * (eye.Z - p.Z) + r;
      enable = q * q * tolerance < r * delta;
    }
    if (enable) v[s]->Enable();
  }
  // The two corners the centre depends on, as linked in Initialize, are enabled whatever the
  // deltas.
  const int32_t first = IsEven() ? 2 : 0;
  const int32_t second = IsEven() ? 6 : 8;
  if (!v[first]->Enabled) v[first]->Enable();
  if (!v[second]->Enabled) v[second]->Enable();
}

void TerrainBlock::DisableVertices(TerrainPage& page) {
  TerrainVertex* v[9];
  GetVertices(page.GetSize(), page.GetVertexRecords(), v);
  for (TerrainVertex* vertex : v) {
    if (vertex->Enabled) vertex->Disable();
  }
}

}  // namespace zel
