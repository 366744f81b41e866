#include "engine/effects/screen_fill.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "engine/scene/effect_budget.h"

namespace zel {

namespace {

struct ClipPoint {
  double X, Y, Z, W;
};

constexpr int32_t kPlaneCount = 6;
// A convex polygon of at most four corners gains at most one at each plane it is cut by.
constexpr int32_t kInputCorners = 4;
constexpr int32_t kMostCorners = kInputCorners + kPlaneCount;

// How far inside plane `plane` of the view volume the point is: w + x, w - x, w + y, w - y,
// w + z, w - z; negative outside.
double Inside(const ClipPoint& p, int32_t plane) {
  const double c = plane < 2 ? p.X : plane < 4 ? p.Y : p.Z;
  return plane % 2 == 0 ? p.W + c : p.W - c;
}

ClipPoint Between(const ClipPoint& a, const ClipPoint& b, double t) {
  return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t, a.Z + (b.Z - a.Z) * t,
          a.W + (b.W - a.W) * t};
}

}  // namespace

ScreenFill::ScreenFill(const float modelview[16], const float projection[16], int32_t width,
                       int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  for (int32_t column = 0; column < 4; ++column) {
    for (int32_t row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int32_t k = 0; k < 4; ++k) {
        sum += static_cast<double>(projection[k * 4 + row]) * modelview[column * 4 + k];
      }
      m_clip[column * 4 + row] = sum;
    }
  }
}

ScreenFill ScreenFill::Current() {
  float modelview[16];
  float projection[16];
  GLint viewport[4] = {0, 0, 0, 0};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  return ScreenFill(modelview, projection, viewport[2], viewport[3]);
}

double ScreenFill::PolygonPixels(const Vector3f* corners, int32_t count) const {
  if (corners == nullptr || count < 3 || count > kInputCorners) return 0.0;
  ClipPoint polygon[kMostCorners];
  for (int32_t i = 0; i < count; ++i) {
    const double v[3] = {corners[i].X, corners[i].Y, corners[i].Z};
    double c[4];
    for (int32_t row = 0; row < 4; ++row) {
      c[row] = m_clip[12 + row] + m_clip[row] * v[0] + m_clip[4 + row] * v[1] +
               m_clip[8 + row] * v[2];
      // A corner that is not a number, or no finite one, may put the quad anywhere.
      if (!std::isfinite(c[row])) return ViewportPixels();
    }
    polygon[i] = {c[0], c[1], c[2], c[3]};
  }
  // Cut to the view volume as OpenGL clips it, plane by plane.
  for (int32_t plane = 0; plane < kPlaneCount && count > 0; ++plane) {
    ClipPoint kept[kMostCorners];
    int32_t out = 0;
    for (int32_t i = 0; i < count && out < kMostCorners; ++i) {
      const ClipPoint& a = polygon[i];
      const ClipPoint& b = polygon[(i + 1) % count];
      const double da = Inside(a, plane);
      const double db = Inside(b, plane);
      if (da >= 0.0) kept[out++] = a;
      if ((da >= 0.0) != (db >= 0.0) && out < kMostCorners) {
        kept[out++] = Between(a, b, da / (da - db));
      }
    }
    std::copy(kept, kept + out, polygon);
    count = out;
  }
  if (count < 3) return 0.0;
  // Inside the volume w is at least |x|, |y| and |z|: only a point at the eye itself has none.
  double twice_area = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const ClipPoint& a = polygon[i];
    const ClipPoint& b = polygon[(i + 1) % count];
    if (!(a.W > 0.0) || !(b.W > 0.0)) continue;
    twice_area += (a.X / a.W) * (b.Y / b.W) - (b.X / b.W) * (a.Y / a.W);
  }
  // Normalised device coordinates span 2 on each axis.
  const double pixels = std::fabs(twice_area) * 0.5 * (m_width * 0.5) * (m_height * 0.5);
  return std::min(pixels, ViewportPixels());
}

int64_t ScreenFill::FillWeight(double pixels, int64_t least) {
  const double fill = std::ceil(pixels / static_cast<double>(EffectBudget::FILL_PIXELS));
  // A fill is never more than a viewport's, so the cast cannot overflow.
  return std::max(least, static_cast<int64_t>(fill));
}

int64_t ScreenFill::QuadWeight(const Vector3f corners[4]) const {
  return FillWeight(QuadPixels(corners), EffectBudget::QUAD_WEIGHT);
}

int64_t ScreenFill::TriangleWeight(const Vector3f& a, const Vector3f& b,
                                   const Vector3f& c) const {
  const Vector3f corners[3] = {a, b, c};
  return FillWeight(PolygonPixels(corners, 3), EffectBudget::FACE_WEIGHT);
}

}  // namespace zel
