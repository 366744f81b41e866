#include "runtime/screen_fill.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kPlaneCount = 6;
// A convex polygon of at most four corners gains at most one at each plane it is cut by.
constexpr int32_t kInputCorners = 4;
constexpr int32_t kMostCorners = kInputCorners + kPlaneCount;

template <class Point>
double inside(const Point& p, int32_t plane) {
  // How far inside plane `plane` of the view volume the point is: w + x, w - x, w + y, w - y,
  // w + z, w - z; negative outside.
  const double c = plane < 2 ? p.x : plane < 4 ? p.y : p.z;
  return plane % 2 == 0 ? p.w + c : p.w - c;
}

template <class Point>
Point between(const Point& a, const Point& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
          a.w + (b.w - a.w) * t};
}

// Whether the point lies inside every plane of the view volume.
template <class Point>
bool inside_all(const Point& p) {
  return p.w - p.x >= 0.0 && p.w + p.x >= 0.0 && p.w - p.y >= 0.0 && p.w + p.y >= 0.0 &&
         p.w - p.z >= 0.0 && p.w + p.z >= 0.0;
}

}  // namespace

ScreenFillC::ScreenFillC(const float modelview[16], const float projection[16], int32_t width,
                         int32_t height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)) {
  for (int32_t column = 0; column < 4; ++column) {
    for (int32_t row = 0; row < 4; ++row) {
      double sum = 0.0;
      for (int32_t k = 0; k < 4; ++k) {
        sum += static_cast<double>(projection[k * 4 + row]) * modelview[column * 4 + k];
      }
      m_clip[column * 4 + row] = sum;
      m_modelview[column * 4 + row] = modelview[column * 4 + row];
    }
  }
}

bool ScreenFillC::to_clip(const float v[3], ClipPointT& out) const {
  double c[4];
  for (int32_t row = 0; row < 4; ++row) {
    c[row] = m_clip[12 + row] + m_clip[row] * v[0] + m_clip[4 + row] * v[1] +
             m_clip[8 + row] * v[2];
    if (!std::isfinite(c[row])) return false;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

double ScreenFillC::get_polygon_pixels(const float (*corners)[3], int32_t count) const {
  if (corners == nullptr || count < 3 || count > kInputCorners) return 0.0;
  double pixels = m_modes.fills ? get_area_pixels(corners, count) : 0.0;
  if (m_modes.outlines) {
    double outline = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      outline += get_segment_pixels(corners[i], corners[(i + 1) % count]);
    }
    pixels = std::max(pixels, outline);
  }
  if (m_modes.corners) {
    double dots = 0.0;
    for (int32_t i = 0; i < count; ++i) dots += get_point_pixels(corners[i]);
    pixels = std::max(pixels, dots);
  }
  return pixels;
}

double ScreenFillC::get_area_pixels(const float (*corners)[3], int32_t count) const {
  if (corners == nullptr || count < 3 || count > kInputCorners) return 0.0;
  ClipPointT polygon[kMostCorners];
  bool all_inside = true;
  for (int32_t i = 0; i < count; ++i) {
    // A corner that is not a number, or no finite one, may put the polygon anywhere.
    if (!to_clip(corners[i], polygon[i])) return get_viewport_pixels();
    all_inside = all_inside && inside_all(polygon[i]);
  }
  // Cut to the view volume as OpenGL clips it, plane by plane; a polygon wholly inside it
  // would come out as it went in.
  for (int32_t plane = 0; plane < kPlaneCount && count > 0 && !all_inside; ++plane) {
    ClipPointT kept[kMostCorners];
    int32_t out = 0;
    for (int32_t i = 0; i < count && out < kMostCorners; ++i) {
      const ClipPointT& a = polygon[i];
      const ClipPointT& b = polygon[(i + 1) % count];
      const double da = inside(a, plane);
      const double db = inside(b, plane);
      if (da >= 0.0) kept[out++] = a;
      if ((da >= 0.0) != (db >= 0.0) && out < kMostCorners) {
        kept[out++] = between(a, b, da / (da - db));
      }
    }
    std::copy(kept, kept + out, polygon);
    count = out;
  }
  if (count < 3) return 0.0;
  // Inside the volume w is at least |x|, |y| and |z|: only a point at the eye itself has none.
  double twice_area = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const ClipPointT& a = polygon[i];
    const ClipPointT& b = polygon[(i + 1) % count];
    if (!(a.w > 0.0) || !(b.w > 0.0)) continue;
    twice_area += (a.x / a.w) * (b.y / b.w) - (b.x / b.w) * (a.y / a.w);
  }
  // Normalised device coordinates span 2 on each axis.
  const double pixels = std::fabs(twice_area) * 0.5 * (m_width * 0.5) * (m_height * 0.5);
  return std::min(pixels, get_viewport_pixels());
}

double ScreenFillC::get_box_bound_pixels(const float centre[3], const float half[3]) const {
  constexpr double kOutside = HUGE_VAL;
  ClipPointT c;
  if (!to_clip(centre, c)) return kOutside;
  // Each clip coordinate is linear in the point: over the box it strays from the centre's by
  // at most the sum of its matrix row's magnitudes times the half sizes.
  double reach[4];
  for (int32_t row = 0; row < 4; ++row) {
    reach[row] = std::fabs(m_clip[row]) * std::fabs(half[0]) +
                 std::fabs(m_clip[4 + row]) * std::fabs(half[1]) +
                 std::fabs(m_clip[8 + row]) * std::fabs(half[2]);
  }
  const double w_least = c.w - reach[3];
  if (!(w_least > 0.0)) return kOutside;
  const double w_most = c.w + reach[3];
  // With w positive over the box, x / w lies between its values at the ends of both ranges;
  // what is drawn of it lies inside the view as well.
  double extent[2];
  const double at[2] = {c.x, c.y};
  for (int32_t axis = 0; axis < 2; ++axis) {
    const double low = at[axis] - reach[axis];
    const double high = at[axis] + reach[axis];
    const double least = std::max(std::min(low / w_least, low / w_most), -1.0);
    const double most = std::min(std::max(high / w_least, high / w_most), 1.0);
    if (!std::isfinite(least) || !std::isfinite(most)) return kOutside;
    extent[axis] = std::max(most - least, 0.0);
  }
  return extent[0] * (m_width * 0.5) * extent[1] * (m_height * 0.5);
}

double ScreenFillC::get_segment_pixels(const float from[3], const float to[3]) const {
  ClipPointT a;
  ClipPointT b;
  const double diagonal = std::sqrt(m_width * m_width + m_height * m_height);
  if (!to_clip(from, a) || !to_clip(to, b)) return diagonal * m_line_width;
  // Cut to the view volume, plane by plane, unless both ends lie inside it.
  const bool all_inside = inside_all(a) && inside_all(b);
  for (int32_t plane = 0; plane < kPlaneCount && !all_inside; ++plane) {
    const double da = inside(a, plane);
    const double db = inside(b, plane);
    if (da < 0.0 && db < 0.0) return 0.0;
    if (da < 0.0) {
      a = between(a, b, da / (da - db));
    } else if (db < 0.0) {
      b = between(a, b, da / (da - db));
    }
  }
  if (!(a.w > 0.0) || !(b.w > 0.0)) return 0.0;
  const double dx = (b.x / b.w - a.x / a.w) * m_width * 0.5;
  const double dy = (b.y / b.w - a.y / a.w) * m_height * 0.5;
  // A segment inside the view fills a pixel's width however short it is.
  const double length = std::min(std::max(std::sqrt(dx * dx + dy * dy), 1.0), diagonal);
  return length * m_line_width;
}

double ScreenFillC::get_point_pixels(const float at[3]) const {
  ClipPointT p;
  if (!to_clip(at, p)) return m_point.largest * m_point.largest;
  // A point is drawn only where its centre lies inside the view volume.
  for (int32_t plane = 0; plane < kPlaneCount; ++plane) {
    if (inside(p, plane) < 0.0) return 0.0;
  }
  double size = m_point.size;
  const float* k = m_point.attenuation;
  if (k[0] != 1.0f || k[1] != 0.0f || k[2] != 0.0f) {
    double eye[3];
    for (int32_t row = 0; row < 3; ++row) {
      eye[row] = m_modelview[12 + row] + m_modelview[row] * at[0] + m_modelview[4 + row] * at[1] +
                 m_modelview[8 + row] * at[2];
    }
    const double d = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
    const double divisor = k[0] + k[1] * d + k[2] * d * d;
    // Nothing left to divide by gives the largest size there is.
    size = divisor > 0.0 ? size * std::sqrt(1.0 / divisor) : m_point.largest;
    if (!std::isfinite(size)) size = m_point.largest;
  }
  size = std::min(std::max(size, static_cast<double>(m_point.smallest)),
                  static_cast<double>(m_point.largest));
  return size * size;
}
