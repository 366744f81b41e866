/*
 * Keeps a viewport's pixel rectangle, its layout and frame boxes, and the scale factors between
 * layout units and pixels, and sets GL projections and scissor rectangles from them. set_dimension
 * and set_layout both recompute the scale factors that the conversions and the projection calls
 * use, so both should be set before projecting. set_perspective, set_ortho and set_ortho_pixel
 * each load a projection, record its values and kind, and clip drawing to the given box through
 * set_scissor. activate later reloads the recorded projection and scissor, and non-finite values
 * never reach GL: the projection is left as identity instead.
 */
#include "runtime/opengl_viewport.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace {

constexpr double kDegreesToRadians = 0.01745329252;

// Rounds a pixel coordinate for glScissor. NaN and infinities (from a broken layout box) give
// 0, and huge values are held well inside int so the sums with the origin cannot overflow.
int scissor_coordinate(double value) {
  if (!std::isfinite(value)) return 0;
  constexpr double kLimit = 1 << 28;
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  return static_cast<int>(std::trunc(value));
}

bool all_finite(const double* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// Resets both matrices and leaves GL in modelview mode; a null projection leaves the projection
// matrix as identity.
void load_identities_and(void (*projection)(const double*), const double* values) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (projection != nullptr) projection(values);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The values come in the order glFrustum and glOrtho take them: left, right, bottom, top, near,
// far.
void frustum(const double* v) { glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]); }
void ortho(const double* v) { glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]); }

}  // namespace

OpenGLViewportC::OpenGLViewportC()
    : m_layout(Vector2C(0.0f, 0.0f), Vector2C(0.0f, 0.0f)),
      m_frame(Vector2C(0.0f, 0.0f), Vector2C(0.0f, 0.0f)) {}

OpenGLViewportC::~OpenGLViewportC() = default;

CoreObjectC* OpenGLViewportC::create() { return new OpenGLViewportC(); }

SuperClassIdC OpenGLViewportC::get_super_class_id() { return SUPERCLASS_VIEWPORT; }

ClassIdC OpenGLViewportC::get_class_id() { return CLASS_OPENGL_VIEWPORT; }

const char* OpenGLViewportC::get_name() { return "OpenGL Viewport"; }

DeviceInterfaceC* OpenGLViewportC::query_interface(SuperClassIdC) { return nullptr; }

int OpenGLViewportC::save(ChunkWriterC*) { return IO_OK; }

int OpenGLViewportC::load(ChunkReaderC*) { return IO_OK; }

void OpenGLViewportC::update_scales() {
  const double w = std::fabs(static_cast<double>(m_layout.max.x) - m_layout.min.x);
  const double h = std::fabs(static_cast<double>(m_layout.max.y) - m_layout.min.y);
  // A NaN layout counts as degenerate too: the comparisons below fail for it.
  if (m_width > 1 && m_height > 1 && w != 0.0 && h != 0.0 && std::isfinite(w) && std::isfinite(h)) {
    m_layout_per_pixel_x = w / m_width;
    m_layout_per_pixel_y = h / m_height;
    m_pixel_per_layout_x = m_width / w;
    m_pixel_per_layout_y = m_height / h;
  } else {
    m_layout_per_pixel_x = m_layout_per_pixel_y = 0.0;
    m_pixel_per_layout_x = m_pixel_per_layout_y = 0.0;
  }
}

// With the factors above, pixel 10 maps to 10 * 2 + min.x; y is not flipped, so client y grows in
// the same direction as layout y.
Vector2C OpenGLViewportC::client_to_layout(const Vector2C& point) {
  return Vector2C(static_cast<float>(point.x * m_layout_per_pixel_x + m_layout.min.x),
                  static_cast<float>(point.y * m_layout_per_pixel_y + m_layout.min.y));
}

Vector2C OpenGLViewportC::layout_to_client(const Vector2C& point) {
  return Vector2C(static_cast<float>((static_cast<double>(point.x) - m_layout.min.x) * m_pixel_per_layout_x),
                  static_cast<float>((static_cast<double>(point.y) - m_layout.min.y) * m_pixel_per_layout_y));
}

// Deltas leave out the layout origin, so they convert sizes and not positions.
Vector2C OpenGLViewportC::client_to_layout_delta(const Vector2C& delta) {
  return Vector2C(static_cast<float>(delta.x * m_layout_per_pixel_x),
                  static_cast<float>(delta.y * m_layout_per_pixel_y));
}

Vector2C OpenGLViewportC::layout_to_client_delta(const Vector2C& delta) {
  return Vector2C(static_cast<float>(delta.x * m_pixel_per_layout_x),
                  static_cast<float>(delta.y * m_pixel_per_layout_y));
}

const Box2C& OpenGLViewportC::get_layout() { return m_layout; }

const Box2C& OpenGLViewportC::get_frame() { return m_frame; }

int OpenGLViewportC::get_width() { return m_width; }

int OpenGLViewportC::get_height() { return m_height; }

float OpenGLViewportC::get_pixel_aspect() { return m_pixel_aspect; }

void OpenGLViewportC::set_pixel_aspect(float aspect) { m_pixel_aspect = aspect; }

void OpenGLViewportC::set_dimension(int x, int y, int width, int height) {
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  update_scales();
}

void OpenGLViewportC::set_layout(const Box2C& layout) {
  m_layout.min = layout.min;
  m_layout.max = layout.max;
  update_scales();
}

void OpenGLViewportC::set_frame(const Box2C& frame) {
  m_frame.min = frame.min;
  m_frame.max = frame.max;
}

void OpenGLViewportC::get_scissor(int out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m_scissor[i];
}

void OpenGLViewportC::get_projection(double out[6]) const {
  for (int i = 0; i < 6; ++i) out[i] = m_projection[i];
}

void OpenGLViewportC::set_scissor(const Box2C& box) {
  // Clipping to the frame first keeps the scissor inside the frame whatever box is passed.
  const Box2C clipped = box.intersect(m_frame);
  const Vector2C origin = layout_to_client(clipped.min);
  const Vector2C size = layout_to_client_delta(
      Vector2C(clipped.max.x - clipped.min.x, clipped.max.y - clipped.min.y));
  // Adding 0.5 before truncation rounds non-negative values to the nearest pixel (10.6 gives 11),
  // while values down to -1.5 become 0; the offsets m_x and m_y then move the rectangle into
  // window coordinates.
  m_scissor[0] = scissor_coordinate(origin.x + 0.5) + m_x;
  m_scissor[1] = scissor_coordinate(origin.y + 0.5) + m_y;
  // A frame whose corners are swapped clips to an inverted box; an empty rectangle is what
  // glScissor accepts for it.
  m_scissor[2] = std::max(0, scissor_coordinate(size.x + 0.5));
  m_scissor[3] = std::max(0, scissor_coordinate(size.y + 0.5));
  // The test is switched on again each time, since begin_draw in the GUI interface switches it
  // off.
  glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
  glEnable(GL_SCISSOR_TEST);
}

void OpenGLViewportC::set_perspective(const Box2C& box, float fov_degrees, float aspect,
                                      float near_plane, float far_plane) {
  const Vector2C centre = layout_to_client(
      Vector2C((box.min.x + box.max.x) / 2.0f, (box.min.y + box.max.y) / 2.0f));
  const Vector2C size =
      layout_to_client_delta(Vector2C(box.max.x - box.min.x, box.max.y - box.min.y));
  const double w = m_width;
  const double h = m_height;

  // Each quotient below is guarded: a viewport of one pixel or less, or a box without width
  // on screen, would otherwise put infinities or NaN into the frustum. The box then covers no
  // pixels, its scissor is empty, and any finite frustum will do.
  const double height_over_width = w != 0.0 ? h / w : 1.0;
  // l is the height-to-width ratio scaled by the aspect and the pixel aspect: 800 by 600 pixels
  // with both aspects at 1 gives 0.75.
  const double l = static_cast<double>(aspect) * m_pixel_aspect * height_over_width;
  const double pixels_over_box = size.x != 0.0f ? (w - 1.0) / size.x : 1.0;
  // m is half the frustum's width at the near plane, widened by how much of the viewport the box
  // covers: a box of 400 pixels in an 801-pixel viewport doubles it, so the field of view spans
  // the box rather than the whole viewport.
  const double m = pixels_over_box * std::tan(fov_degrees * 0.5 * kDegreesToRadians) * near_plane;
  // The shifts move the frustum so that the box's centre lies on the view axis: with w = 801 and
  // centre.x = 400 the shift is 0, and a centre at x = 0 shifts by a full 1.
  const double shift_x = w - 1.0 > 0.0 ? 1.0 - 2.0 * centre.x / (w - 1.0) : 0.0;
  const double shift_y = h - 1.0 > 0.0 ? 1.0 - 2.0 * centre.y / (h - 1.0) : 0.0;
  const double t = m * shift_x;
  const double r = l * m * shift_y;

  // A frustum with m = 0 or l = 0 is still finite and is loaded as it is.
  const double values[6] = {t - m, t + m, r - l * m, r + l * m, near_plane, far_plane};
  if (all_finite(values, 6)) {
    for (int i = 0; i < 6; ++i) m_projection[i] = values[i];
    load_identities_and(frustum, m_projection);
    m_projection_kind = PROJECTION_PERSPECTIVE;
  } else {
    // Non-finite arguments: draw with no projection rather than a NaN matrix.
    load_identities_and(nullptr, nullptr);
  }
  // The scissor is set on both paths, so drawing stays clipped to the box even without a
  // projection.
  set_scissor(box);
}

void OpenGLViewportC::set_ortho(const Box2C& box, float left, float right, float top, float bottom,
                                float near_plane, float far_plane) {
  // The left, right, top and bottom values describe the box, and the volume is stretched over the
  // whole layout so that the box sees exactly them. For example, a box from 0 to 100 in a layout
  // from 0 to 200, with left 0 and right 10, gives kx = 0.1 and a right edge of 10 + 0.1 * 100 =
  // 20. Top belongs to box.max.y and bottom to box.min.y.
  const double box_w = std::fabs(static_cast<double>(box.max.x) - box.min.x);
  const double box_h = std::fabs(static_cast<double>(box.max.y) - box.min.y);
  // A box of zero width or height maps to no pixels; extending it to the layout has no scale,
  // so the values are kept as given instead of dividing by zero.
  const double kx = box_w != 0.0 ? (static_cast<double>(right) - left) / box_w : 0.0;
  const double ky = box_h != 0.0 ? (static_cast<double>(top) - bottom) / box_h : 0.0;

  const double values[6] = {
      left + kx * (static_cast<double>(m_layout.min.x) - box.min.x),
      right + kx * (static_cast<double>(m_layout.max.x) - box.max.x),
      bottom + ky * (static_cast<double>(m_layout.min.y) - box.min.y),
      top + ky * (static_cast<double>(m_layout.max.y) - box.max.y),
      near_plane,
      far_plane,
  };
  if (all_finite(values, 6)) {
    for (int i = 0; i < 6; ++i) m_projection[i] = values[i];
    load_identities_and(ortho, m_projection);
    m_projection_kind = PROJECTION_ORTHO;
  } else {
    load_identities_and(nullptr, nullptr);
  }
  set_scissor(box);
}

void OpenGLViewportC::set_ortho_pixel(const Box2C& box, float near_plane, float far_plane) {
  // Near and far are stored in m_projection[4] and [5] so that activate can rebuild the pixel
  // projection, while entries 0 to 3 keep the values of the previous projection.
  m_projection[4] = near_plane;
  m_projection[5] = far_plane;
  // One unit per pixel: a 640 by 480 viewport gives a volume from 0 to 640 and from 0 to 480.
  const double values[6] = {0.0, static_cast<double>(m_width), 0.0, static_cast<double>(m_height),
                            m_projection[4], m_projection[5]};
  // A viewport without pixels has no pixel projection; GL would refuse the empty volume.
  load_identities_and(m_width != 0 && m_height != 0 ? ortho : nullptr, values);
  // The kind is recorded even when no projection could be loaded, unlike the other two projection
  // calls.
  m_projection_kind = PROJECTION_ORTHO_PIXEL;
  set_scissor(box);
}

// The perspective and pixel kinds are rebuilt, and every other kind reloads m_projection with
// glOrtho; the method always answers 1.
int OpenGLViewportC::activate() {
  const double pixel_values[6] = {0.0, static_cast<double>(m_width), 0.0,
                                  static_cast<double>(m_height), m_projection[4], m_projection[5]};
  switch (m_projection_kind) {
    case PROJECTION_PERSPECTIVE:
      load_identities_and(frustum, m_projection);
      break;
    case PROJECTION_ORTHO_PIXEL:
      // The pixel projection is rebuilt from the current width and height, so it follows later
      // resizes; the stored perspective and ortho values do not.
      load_identities_and(m_width != 0 && m_height != 0 ? ortho : nullptr, pixel_values);
      break;
    default:
      load_identities_and(ortho, m_projection);
      break;
  }
  // The scissor rectangle is reapplied as it was last computed and is not recomputed for the
  // current dimensions.
  glScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
  glEnable(GL_SCISSOR_TEST);
  return 1;
}
