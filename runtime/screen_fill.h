#pragma once

#include <cstdint>

// Where the view puts a primitive on the screen, so that it is weighed by the pixels it fills
// (FrameBudgetC): under a software rasteriser a quad that covers the window costs as much as
// tens of thousands of small ones, and a wide line or a large point as much as a quad of its
// size. A polygon is measured as the polygon modes draw it, since a Render State layer may
// leave outlines of wide lines or corners of large points in place of fills for the layers
// after it.
class ScreenFillC {
 public:
  // How points are sized: OpenGL's point size and point parameters.
  struct PointSizingT {
    float size = 1.0f;
    float smallest = 0.0f;
    float largest = 1.0e30f;
    // The distance attenuation's constant, linear and quadratic coefficients.
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
  };
  // Whether either side of a polygon is drawn filled, outlined or as corner points.
  struct PolygonModesT {
    bool fills = true;
    bool outlines = false;
    bool corners = false;
  };

  // From column-major modelview and projection matrices and the viewport's size in pixels;
  // lines one pixel wide, points one pixel in size and polygons filled.
  ScreenFillC(const float modelview[16], const float projection[16], int32_t width,
              int32_t height);

  // The pixels a convex polygon of 3 or 4 corners (x, y, z each), in order in the modelview's
  // coordinates, covers as the polygon modes draw it: its area, its outline at the line width
  // or its corners at the point sizing, whichever of the modes of its two sides draws the most.
  double get_polygon_pixels(const float (*corners)[3], int32_t count) const;
  // The area on screen of what lies inside the view volume of such a polygon (0 for one wholly
  // outside it, the whole viewport for a corner that is not finite).
  double get_area_pixels(const float (*corners)[3], int32_t count) const;
  // The pixels a line segment covers: the length on screen of what lies inside the view
  // volume times the line width (0 for one wholly outside it, the viewport's diagonal for an
  // end that is not finite).
  double get_segment_pixels(const float from[3], const float to[3]) const;
  // The pixels a point covers: the square of its size as the point sizing derives it at its
  // distance from the eye (0 outside the view volume).
  double get_point_pixels(const float at[3]) const;
  double get_viewport_pixels() const { return m_width * m_height; }
  // The pixels of the screen rectangle that holds all of an axis-aligned box (its centre and
  // half sizes along x, y and z in the modelview's coordinates), and so all that anything
  // inside it covers, cut to the view: from its centre alone, however the view turns it.
  // Infinite when the box reaches the eye's plane or behind it.
  double get_box_bound_pixels(const float centre[3], const float half[3]) const;

  void set_line_width(float width) { m_line_width = width > 0.0f ? width : 0.0f; }
  float get_line_width() const { return m_line_width; }
  void set_point_sizing(const PointSizingT& sizing) { m_point = sizing; }
  void set_polygon_modes(const PolygonModesT& modes) { m_modes = modes; }
  const PolygonModesT& get_polygon_modes() const { return m_modes; }

 private:
  struct ClipPointT {
    double x, y, z, w;
  };
  // False for a point that is not finite.
  bool to_clip(const float v[3], ClipPointT& out) const;

  double m_modelview[16];
  // Projection times modelview, column-major.
  double m_clip[16];
  double m_width;
  double m_height;
  float m_line_width = 1.0f;
  PointSizingT m_point;
  PolygonModesT m_modes;
};
