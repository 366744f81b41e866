#include "engine/effects/screen_fill.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace zel {

namespace {

// Closer to the eye plane than this, a corner's projection is no longer a useful measure.
constexpr float kSmallestW = 1e-6f;

Matrix4f ReadMatrix(GLenum which) {
  Matrix4f column_major;
  glGetFloatv(which, column_major.Data());
  return Matrix4f::Transpose(column_major);
}

}  // namespace

ScreenFill ScreenFill::Current() {
  ScreenFill fill;
  fill.m_to_clip = Matrix4f::Multiply(ReadMatrix(GL_PROJECTION_MATRIX),
                                      ReadMatrix(GL_MODELVIEW_MATRIX));
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  fill.m_width = std::max(viewport[2], 0);
  fill.m_height = std::max(viewport[3], 0);
  return fill;
}

double ScreenFill::TrianglePixels(const Vector3f& a, const Vector3f& b,
                                  const Vector3f& c) const {
  double x[3];
  double y[3];
  const Vector3f* corners[3] = {&a, &b, &c};
  for (int i = 0; i < 3; ++i) {
    const float point[4] = {corners[i]->X, corners[i]->Y, corners[i]->Z, 1.0f};
    float clip[4];
    Matrix4f::Transform4(m_to_clip, point, clip);
    if (!(clip[3] > kSmallestW)) return ViewportPixels();
    // Window coordinates of the viewport's size, its corner at the origin.
    x[i] = (static_cast<double>(clip[0]) / clip[3] + 1.0) * 0.5 * m_width;
    y[i] = (static_cast<double>(clip[1]) / clip[3] + 1.0) * 0.5 * m_height;
  }
  const double area =
      std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) * 0.5;
  const double left = std::max(std::min({x[0], x[1], x[2]}), 0.0);
  const double right = std::min(std::max({x[0], x[1], x[2]}), m_width);
  const double bottom = std::max(std::min({y[0], y[1], y[2]}), 0.0);
  const double top = std::min(std::max({y[0], y[1], y[2]}), m_height);
  if (!(right > left) || !(top > bottom)) return 0.0;
  // Corners at infinity leave a NaN area, counted as the whole viewport.
  const double pixels = std::min(area, (right - left) * (top - bottom));
  return std::isfinite(pixels) ? pixels : ViewportPixels();
}

}  // namespace zel
