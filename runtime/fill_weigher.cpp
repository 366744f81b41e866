#include "runtime/fill_weigher.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/glx_context.h"
#include "runtime/frame_budget.h"
#include "runtime/vector2.h"

namespace {

void to_point(const Vector2C& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = 0.0f;
}

double rounded(double pixels) { return pixels * (1.0 - 1.0e-6); }

// The length of [from, to) inside [low, high).
double overlap(double from, double length, double low, double high) {
  return std::max(0.0, std::min(from + length, high) - std::max(from, low));
}

// The larger end of an OpenGL size range.
float range_end(GLenum range) {
  GLfloat ends[2] = {0.0f, 0.0f};
  glGetFloatv(range, ends);
  return ends[1];
}

// The widest line and largest point the context draws, smooth or not: fixed for a context,
// so read once for each one that becomes current (the platform names the current one without
// asking the window system).
struct RangesT {
  float widest_line = 1.0f;
  float largest_point = 1.0f;
};

const RangesT& context_ranges() {
  thread_local uint64_t t_context = 0;
  thread_local RangesT t_ranges;
  const uint64_t context = platform::GlxContext::current_id();
  if (context != t_context || context == 0) {
    t_context = context;
    t_ranges.widest_line = std::max(range_end(GL_ALIASED_LINE_WIDTH_RANGE),
                                    range_end(GL_SMOOTH_LINE_WIDTH_RANGE));
    t_ranges.largest_point = std::max(range_end(GL_ALIASED_POINT_SIZE_RANGE),
                                      range_end(GL_SMOOTH_POINT_SIZE_RANGE));
  }
  return t_ranges;
}

ScreenFillC current_screen() {
  float modelview[16];
  float projection[16];
  GLint viewport[4] = {0, 0, 0, 0};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  ScreenFillC screen(modelview, projection, viewport[2], viewport[3]);
  const RangesT& ranges = context_ranges();
  // What is asked for is clamped to what the implementation draws.
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  screen.set_line_width(std::min(width, ranges.widest_line));
  ScreenFillC::PointSizingT point;
  glGetFloatv(GL_POINT_SIZE, &point.size);
  point.largest = ranges.largest_point;
  if (GLEW_VERSION_1_4) {
    GLfloat smallest = 0.0f;
    GLfloat largest = point.largest;
    glGetFloatv(GL_POINT_SIZE_MIN, &smallest);
    glGetFloatv(GL_POINT_SIZE_MAX, &largest);
    glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, point.attenuation);
    point.smallest = smallest;
    point.largest = std::min(point.largest, largest);
  }
  screen.set_point_sizing(point);
  GLint modes[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  ScreenFillC::PolygonModesT polygons;
  polygons.fills = modes[0] == GL_FILL || modes[1] == GL_FILL;
  polygons.outlines = modes[0] == GL_LINE || modes[1] == GL_LINE;
  polygons.corners = modes[0] == GL_POINT || modes[1] == GL_POINT;
  screen.set_polygon_modes(polygons);
  return screen;
}

FillWeigherC::ProgramsT current_programs() {
  FillWeigherC::ProgramsT programs;
  if (GLEW_ARB_vertex_program && glIsEnabled(GL_VERTEX_PROGRAM_ARB) == GL_TRUE) {
    programs.places_vertices = true;
  }
  if (GLEW_ARB_fragment_program && glIsEnabled(GL_FRAGMENT_PROGRAM_ARB) == GL_TRUE) {
    GLint instructions = 0;
    glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_INSTRUCTIONS_ARB, &instructions);
    programs.fragment_instructions = std::max(instructions, 0);
  }
  return programs;
}

}  // namespace

FillWeigherC::FillWeigherC(const ScreenFillC& screen) : FillWeigherC(screen, ProgramsT()) {}

FillWeigherC::FillWeigherC(const ScreenFillC& screen, const ProgramsT& programs)
    : m_screen(screen),
      m_programs(programs),
      m_pixel_weight(1 + std::max(programs.fragment_instructions, 0) / PIXEL_INSTRUCTIONS) {
  // However thin, a line weighs its least width.
  m_screen.set_line_width(std::max(m_screen.get_line_width(), LEAST_LINE_WIDTH));
}

FillWeigherC FillWeigherC::current() { return FillWeigherC(current_screen(), current_programs()); }

int64_t FillWeigherC::plain_fill(double pixels, int64_t least) {
  // No fill is larger than the largest frame weighs: what is not a number, or is larger,
  // weighs that much, so that the cast cannot overflow.
  constexpr double kMostPixels = static_cast<double>(FrameBudgetC::FRAME_PRIMITIVES * FILL_PIXELS);
  double fill = kMostPixels;
  if (pixels < 0.0) {
    fill = 0.0;
  } else if (pixels < kMostPixels) {
    fill = pixels;
  }
  return std::max(least, static_cast<int64_t>(std::ceil(fill / static_cast<double>(FILL_PIXELS))));
}

int64_t FillWeigherC::fill(double pixels, int64_t least) const {
  if (m_programs.places_vertices) pixels = m_screen.get_viewport_pixels();
  return plain_fill(pixels * static_cast<double>(m_pixel_weight), least);
}

bool FillWeigherC::weighs_least_within(const float low[3], const float high[3]) const {
  const ScreenFillC::PolygonModesT& modes = m_screen.get_polygon_modes();
  if (m_programs.places_vertices || modes.outlines || modes.corners) return false;
  float centre[3];
  float half[3];
  for (int32_t axis = 0; axis < 3; ++axis) {
    centre[axis] = (low[axis] + high[axis]) * 0.5f;
    // A little over half, so that rounding leaves no corner outside.
    half[axis] = (high[axis] - low[axis]) * 0.5f * (1.0f + 1.0e-5f);
  }
  // A millionth short of the least weight's pixels, below the noise of measuring each face.
  constexpr double kLeastPixels = FACE_WEIGHT * FILL_PIXELS * (1.0 - 1.0e-6);
  return m_screen.get_box_bound_pixels(centre, half) * static_cast<double>(m_pixel_weight) <=
         kLeastPixels;
}

int64_t FillWeigherC::whole_view() const {
  return fill(m_screen.get_viewport_pixels(), FACE_WEIGHT);
}

int64_t FillWeigherC::face(const float (*corners)[3], int32_t count) const {
  if (m_programs.places_vertices) return whole_view();
  return fill(m_screen.get_polygon_pixels(corners, count), FACE_WEIGHT);
}

int64_t FillWeigherC::quad(const float (*corners)[3]) const {
  if (m_programs.places_vertices) return fill(0.0, QUAD_WEIGHT);
  return fill(m_screen.get_polygon_pixels(corners, 4), QUAD_WEIGHT);
}

int64_t FillWeigherC::segment(const float from[3], const float to[3]) const {
  if (m_programs.places_vertices) return fill(0.0, LINE_WEIGHT);
  return fill(m_screen.get_segment_pixels(from, to), LINE_WEIGHT);
}

int64_t FillWeigherC::point(const float at[3]) const {
  if (m_programs.places_vertices) return fill(0.0, POINT_WEIGHT);
  return fill(m_screen.get_point_pixels(at), POINT_WEIGHT);
}

int64_t FillWeigherC::quad(const Vector2C corners[4]) const {
  float points[4][3];
  for (int32_t i = 0; i < 4; ++i) to_point(corners[i], points[i]);
  if (m_programs.places_vertices) return fill(0.0, QUAD_WEIGHT);
  return fill(rounded(m_screen.get_polygon_pixels(points, 4)), QUAD_WEIGHT);
}

int64_t FillWeigherC::segment(const Vector2C& from, const Vector2C& to) const {
  float a[3];
  float b[3];
  to_point(from, a);
  to_point(to, b);
  if (m_programs.places_vertices) return fill(0.0, LINE_WEIGHT);
  return fill(rounded(m_screen.get_segment_pixels(a, b)), LINE_WEIGHT);
}

int64_t FillWeigherC::point(const Vector2C& at) const {
  float p[3];
  to_point(at, p);
  if (m_programs.places_vertices) return fill(0.0, POINT_WEIGHT);
  return fill(rounded(m_screen.get_point_pixels(p)), POINT_WEIGHT);
}

double FillWeigherC::get_clear_pixels() {
  // A clear ignores the viewport but not the scissor; the viewport stands for the surface,
  // which every device and buffer sets it to when it becomes current.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  if (glIsEnabled(GL_SCISSOR_TEST) != GL_TRUE) {
    return static_cast<double>(viewport[2]) * static_cast<double>(viewport[3]);
  }
  GLint box[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  return get_rectangle_pixels(box[0], box[1], box[2], box[3], viewport[0], viewport[1],
                              viewport[2], viewport[3]);
}

double FillWeigherC::get_rectangle_pixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                          int32_t surface_x, int32_t surface_y,
                                          int32_t surface_width, int32_t surface_height) {
  return overlap(x, width, surface_x, static_cast<double>(surface_x) + surface_width) *
         overlap(y, height, surface_y, static_cast<double>(surface_y) + surface_height);
}

int64_t FillWeigherC::clear() { return plain_fill(get_clear_pixels(), QUAD_WEIGHT); }
