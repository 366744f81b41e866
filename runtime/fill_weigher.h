#pragma once

#include <cstdint>

#include "runtime/screen_fill.h"

class Vector2C;

// What a primitive weighs of the frame's primitives (FrameBudgetC::PRIMITIVES) under the state
// it is drawn in: one for every FILL_PIXELS of fill it covers on screen (ScreenFillC, in the
// polygon modes, line width and point sizing in effect), each pixel weighing more under a long
// fragment program, and never less than its kind's least weight. Every draw of the player that
// sends primitives or fills pixels weighs them here, and a draw of several primitives counts
// them through a FillRunC (runtime/fill_run.h).
class FillWeigherC {
 public:
  // The pixels of fill that weigh one primitive.
  static constexpr int64_t FILL_PIXELS = 128;
  // The least a primitive weighs, by what it costs to send and set up under a software
  // rasteriser however little it covers: a line segment or a point one, a polygon of its own
  // 8, a blended textured quad (and a clear or a copy of pixels) 32.
  static constexpr int64_t LINE_WEIGHT = 1;
  static constexpr int64_t POINT_WEIGHT = 1;
  static constexpr int64_t FACE_WEIGHT = 8;
  static constexpr int64_t QUAD_WEIGHT = 32;
  // A line segment is weighed as if it were at least this wide: under a software rasteriser a
  // thin line costs by its length, about as much as a polygon a few pixels wide. Measured on
  // two busy cores, frames of lines of any direction weighed by their pixels alone took up to
  // 2.8 s at width 1 and 0.7 s at width 8; weighed as 6 pixels wide, 0.4 s at width 1 and
  // 0.6 s at width 2.
  static constexpr float LEAST_LINE_WIDTH = 6.0f;
  // A pixel filled under a fragment program weighs one more for every this many of the
  // program's instructions. Under the software rasteriser a plain pixel of a view-filling quad
  // took 1.7 ns, one under 100 chained multiply-adds 14 ns, under 1,000 of them 415 ns and
  // under 3,000 1,290 ns: about a plain pixel's time for every 4 instructions of a long one.
  static constexpr int32_t PIXEL_INSTRUCTIONS = 4;

  // The programs a primitive is drawn under.
  struct ProgramsT {
    // A vertex program decides where the vertices land: the stored positions say nothing of
    // what a primitive fills, and it weighs as the whole view.
    bool places_vertices = false;
    // The bound fragment program's instructions; 0 without one.
    int32_t fragment_instructions = 0;
  };

  explicit FillWeigherC(const ScreenFillC& screen);
  FillWeigherC(const ScreenFillC& screen, const ProgramsT& programs);
  // In OpenGL's state in effect: matrices, viewport, line width, point sizing, polygon modes
  // and the enabled vertex and fragment programs.
  static FillWeigherC current();

  // A polygon of 3 or 4 corners (x, y, z each, in the modelview's coordinates), at least
  // FACE_WEIGHT.
  int64_t face(const float (*corners)[3], int32_t count) const;
  // A quad of four corners, at least QUAD_WEIGHT.
  int64_t quad(const float (*corners)[3]) const;
  // A line segment at the line width (at least LEAST_LINE_WIDTH), at least LINE_WEIGHT.
  int64_t segment(const float from[3], const float to[3]) const;
  // A point at the point sizing, at least POINT_WEIGHT.
  int64_t point(const float at[3]) const;
  // The same for corners in layout coordinates (the current projection's, at depth 0, as the
  // viewport and the GUI draw interface set them up). Measures are a millionth short, over
  // the noise (a ten millionth or so) of the float matrices that would tip a quad of an exact
  // size into the next weight.
  int64_t quad(const Vector2C corners[4]) const;
  int64_t segment(const Vector2C& from, const Vector2C& to) const;
  int64_t point(const Vector2C& at) const;
  // The same for points of any type with X, Y and Z members (the engine's vectors).
  template <class Point>
  int64_t face_of(const Point* corners, int32_t count) const {
    float points[4][3] = {};
    if (count < 3 || count > 4) return face(points, 0);
    for (int32_t i = 0; i < count; ++i) corner_of(corners[i], points[i]);
    return face(points, count);
  }
  template <class Point>
  int64_t quad_of(const Point corners[4]) const {
    float points[4][3];
    for (int32_t i = 0; i < 4; ++i) corner_of(corners[i], points[i]);
    return quad(points);
  }
  template <class Point>
  int64_t segment_of(const Point& from, const Point& to) const {
    float a[3];
    float b[3];
    corner_of(from, a);
    corner_of(to, b);
    return segment(a, b);
  }
  // Whether every polygon inside the axis-aligned box from `low` to `high` weighs FACE_WEIGHT:
  // filled alone and placed by its stored corners, the box in front of the eye, and what its
  // bound on screen covers weighing no more.
  bool weighs_least_within(const float low[3], const float high[3]) const;
  // A polygon whose corners cannot be known (one that names no vertex): the whole view.
  int64_t whole_view() const;
  // A polygon that fills `pixels` in this state, at least `least`.
  int64_t fill(double pixels, int64_t least) const;

  // What `pixels` of fill weigh without a program, never less than `least`: clears, copies
  // and passes over pixels.
  static int64_t plain_fill(double pixels, int64_t least);
  // A clear of the pixels glClear fills now, at least QUAD_WEIGHT.
  static int64_t clear();
  // The pixels glClear fills now: the viewport, or the part of it inside the scissor box
  // while the scissor test is on.
  static double get_clear_pixels();
  // The pixels of the rectangle (x, y, width, height) that lie on the surface of the given
  // size whose lower-left corner is (surface_x, surface_y).
  static double get_rectangle_pixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                     int32_t surface_x, int32_t surface_y, int32_t surface_width,
                                     int32_t surface_height);

  const ScreenFillC& get_screen() const { return m_screen; }
  const ProgramsT& get_programs() const { return m_programs; }

 private:
  template <class Point>
  static void corner_of(const Point& p, float out[3]) {
    out[0] = p.X;
    out[1] = p.Y;
    out[2] = p.Z;
  }

  ScreenFillC m_screen;
  ProgramsT m_programs;
  // What a pixel of fill weighs in FILL_PIXELS' parts: 1 without a fragment program.
  int64_t m_pixel_weight = 1;
};
