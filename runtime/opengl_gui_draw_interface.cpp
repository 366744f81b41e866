/*
 * Draws GUI shapes, text and grids for one OpenGLDeviceC in immediate-mode OpenGL, reaching the
 * device's viewport through query_interface for its layout and frame boxes. begin_draw maps the
 * layout box onto the screen with an orthographic projection and turns off depth testing,
 * blending, texturing and scissoring, so the later calls draw in layout units. Each shape is first
 * weighed with a FillRunC and skipped when it does not fit, while grids and text draw their
 * leading points or glyphs for as long as they fit. use_font must run before draw_text, because it
 * builds the glyph display lists and the per-glyph pixel table that draw_text relies on.
 */
#include "runtime/opengl_gui_draw_interface.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "platform/x11/x11_font.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/color.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/opengl_device.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"

namespace {

// Lists generated for the font: one beyond the glyphs, left empty, so that a text byte of
// 255 calls an empty list of ours instead of whatever list follows the block.
constexpr int kGeneratedLists = OpenGLGUIDrawInterfaceC::FONT_LIST_COUNT + 1;

// Null without a device, and null when the device offers no viewport interface; draw_layout and
// begin_draw then draw nothing.
ViewportC* viewport_of(OpenGLDeviceC* device) {
  if (device == nullptr) return nullptr;
  return static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
}

// How many grid steps fit: truncated toward zero, 0 for a step that cannot be counted.
int grid_steps(float extent, float spacing) {
  // Zero, negative, NaN or infinite spacing and a non-finite extent are refused before dividing,
  // and the clamp in double avoids converting an out-of-range value to int; for example, extent
  // 100 with spacing 30 gives trunc(3.33) = 3.
  if (!(spacing > 0.0f) || !std::isfinite(spacing) || !std::isfinite(extent)) return 0;
  const double steps = std::trunc(static_cast<double>(extent) / spacing);
  if (steps >= INT_MAX) return INT_MAX;
  if (steps <= 0.0) return 0;
  return static_cast<int>(steps);
}

// What the closed line loop through the points weighs.
int64_t loop_weight(const FillWeigherC& weigher, const Vector2C* points, int count) {
  int64_t weight = 0;
  // The modulo closes the loop, so with 4 points the last segment runs from points[3] back to
  // points[0]; a count of 0 skips the loop and weighs 0.
  for (int i = 0; i < count; ++i) weight += weigher.segment(points[i], points[(i + 1) % count]);
  return weight;
}

void box_loop(const Vector2C& a, const Vector2C& b) {
  // The corners run a, (b.x, a.y), b, (a.x, b.y), so any two opposite points give an axis-aligned
  // rectangle, whichever order they come in.
  const Vector2C corners[4] = {a, Vector2C(b.x, a.y), b, Vector2C(a.x, b.y)};
  FillRunC run;
  // The whole outline is weighed before anything is drawn, so the box is drawn entirely or not at
  // all.
  if (!run.fits_by([&](const FillWeigherC& weigher) { return loop_weight(weigher, corners, 4); })) {
    return;
  }
  glBegin(GL_LINE_LOOP);
  for (const Vector2C& corner : corners) glVertex2f(corner.x, corner.y);
  glEnd();
}

}  // namespace

// Leaves m_device null, so an object made through create() draws neither the layout nor a
// projection.
OpenGLGUIDrawInterfaceC::OpenGLGUIDrawInterfaceC() = default;

OpenGLGUIDrawInterfaceC::OpenGLGUIDrawInterfaceC(OpenGLDeviceC* device) : m_device(device) {}

OpenGLGUIDrawInterfaceC::~OpenGLGUIDrawInterfaceC() = default;

CoreObjectC* OpenGLGUIDrawInterfaceC::create() { return new OpenGLGUIDrawInterfaceC(); }

SuperClassIdC OpenGLGUIDrawInterfaceC::get_super_class_id() { return SUPERCLASS_GUI_DRAW_INTERFACE; }

ClassIdC OpenGLGUIDrawInterfaceC::get_class_id() { return CLASS_OPENGL_GUI_DRAW_INTERFACE; }

const char* OpenGLGUIDrawInterfaceC::get_name() { return "OpenGL GUIDI"; }

// Offers no further interfaces; every query answers null.
DeviceInterfaceC* OpenGLGUIDrawInterfaceC::query_interface(SuperClassIdC) { return nullptr; }

// Save and load write and read nothing and always report IO_OK.
int OpenGLGUIDrawInterfaceC::save(ChunkWriterC*) { return IO_OK; }

int OpenGLGUIDrawInterfaceC::load(ChunkReaderC*) { return IO_OK; }

void OpenGLGUIDrawInterfaceC::draw_layout(const ColorC& color) {
  ViewportC* viewport = viewport_of(m_device);
  if (viewport == nullptr) return;
  const Box2C& frame = viewport->get_frame();
  const Vector2C corners[4] = {frame.min, Vector2C(frame.max.x, frame.min.y), frame.max,
                               Vector2C(frame.min.x, frame.max.y)};
  // The filled frame is weighed as one quad and left out whole when it does not fit.
  if (!FillRunC().quad(corners)) return;
  // With depth writes off, the background quad leaves the depth buffer untouched; afterwards they
  // are switched back on, whatever they were before.
  glDepthMask(GL_FALSE);
  glColor3f(color.r, color.g, color.b);
  glBegin(GL_QUADS);
  for (const Vector2C& corner : corners) glVertex2f(corner.x, corner.y);
  glEnd();
  glDepthMask(GL_TRUE);
}

void OpenGLGUIDrawInterfaceC::begin_draw() {
  ViewportC* viewport = viewport_of(m_device);
  if (viewport == nullptr) return;
  const Box2C layout = viewport->get_layout();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Vertices are then given in layout units; a layout whose min.y lies above its max.y turns the
  // picture upside down.
  gluOrtho2D(layout.min.x, layout.max.x, layout.min.y, layout.max.y);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
}

// Restores nothing, so the state that begin_draw set stays in force.
void OpenGLGUIDrawInterfaceC::end_draw() {}

platform::X11Font* OpenGLGUIDrawInterfaceC::use_font(platform::X11Font* font) {
  // A null font is handed back unchanged, leaving the lists and the pixel table as they were.
  if (font == nullptr) return font;
  // The block is generated once and reused by later fonts, which rebuild their glyphs into it; if
  // glGenLists answers 0, no glyphs are built and draw_text draws nothing, yet the pixel table is
  // still filled.
  if (m_font_list_base == 0) m_font_list_base = glGenLists(kGeneratedLists);
  if (m_font_list_base != 0) font->build_display_lists(0, FONT_LIST_COUNT, m_font_list_base);
  // For example, an advance of 7 with ascent 10 and descent 3 weighs 7 * 13 = 91 pixels.
  const int height = font->ascent() + font->descent();
  // Entry 255 is never written and stays 0, so a byte of 255 weighs nothing and calls the empty
  // extra list.
  for (int glyph = 0; glyph < FONT_LIST_COUNT; ++glyph) {
    m_glyph_pixels[glyph] = font->advance(glyph) * height;
  }
  return font;
}

void OpenGLGUIDrawInterfaceC::draw_text(const Vector2C& position, const char* text) {
  if (m_font_list_base == 0 || text == nullptr) return;
  // The glyphs that fit, in order; each is a bitmap of its advance times the font's height.
  FillRunC run;
  // Only the first count bytes of the text are passed to glCallLists, so a text that runs out of
  // room is cut at its end.
  const size_t count =
      run.count_fitting(std::strlen(text), [&](const FillWeigherC& weigher, size_t i) {
        // The unsigned cast makes bytes above 127 index 128 to 255 instead of negative positions.
        return weigher.fill(m_glyph_pixels[static_cast<unsigned char>(text[i])],
                            FillWeigherC::POINT_WEIGHT);
      });
  if (count == 0) return;
  glRasterPos2f(position.x, position.y);
  // With the base set, a byte of value v calls list base + v, which holds glyph v.
  glListBase(m_font_list_base);
  glCallLists(static_cast<GLsizei>(count), GL_UNSIGNED_BYTE, text);
}

void OpenGLGUIDrawInterfaceC::set_color(const ColorC& color) {
  glColor4f(color.r, color.g, color.b, color.a);
}

void OpenGLGUIDrawInterfaceC::set_point_size(float size) { glPointSize(size); }

void OpenGLGUIDrawInterfaceC::draw_line(const Vector2C& a, const Vector2C& b) {
  if (!FillRunC().segment(a, b)) return;
  glBegin(GL_LINES);
  glVertex2f(a.x, a.y);
  glVertex2f(b.x, b.y);
  glEnd();
}

void OpenGLGUIDrawInterfaceC::draw_point(const Vector2C& point) {
  if (!FillRunC().point(point)) return;
  glBegin(GL_POINTS);
  glVertex2f(point.x, point.y);
  glEnd();
}

void OpenGLGUIDrawInterfaceC::draw_grid(float width, float height, float spacing) {
  // Blending lets the alpha of the colour from set_color show through; it is switched off at the
  // end whatever it was before.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(1.0f);
  // Only interior points are drawn, since i and j start at 1 and stop before the count; for
  // example, width 100 with spacing 30 gives 3 columns and points at x = 30 and 60 only.
  const int rows = grid_steps(height, spacing);
  const int columns = grid_steps(width, spacing);
  if (rows > 1 && columns > 1) {
    FillRunC run;
    glBegin(GL_POINTS);
    // Positions are accumulated step by step, as the grid has always placed them.
    float x = spacing;
    bool room = true;
    for (int i = 1; i < columns && room; ++i) {
      float y = spacing;
      for (int j = 1; j < rows && room; ++j) {
        // Once one point does not fit, both loops end, and glEnd still closes the glBegin.
        room = run.point(Vector2C(x, y));
        if (room) glVertex2f(x, y);
        y += spacing;
      }
      x += spacing;
    }
    glEnd();
  }
  glDisable(GL_BLEND);
}

void OpenGLGUIDrawInterfaceC::draw_selection_box(const Vector2C& a, const Vector2C& b) {
  glLineStipple(1, 0x5555);
  glEnable(GL_LINE_STIPPLE);
  // Inverts what lies under the line, so the box shows on any picture.
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
  // With a white source the result is 1 minus the destination in each channel; the current colour
  // stays white afterwards.
  glColor3ub(255, 255, 255);
  box_loop(a, b);
  // Stippling and blending are switched off again, but the blend function stays as it was set
  // here.
  glDisable(GL_LINE_STIPPLE);
  glDisable(GL_BLEND);
}

// A plain outline in the current colour, with the same all-or-nothing check as the selection box.
void OpenGLGUIDrawInterfaceC::draw_box(const Vector2C& a, const Vector2C& b) { box_loop(a, b); }

void OpenGLGUIDrawInterfaceC::draw_circle(const Vector2C& centre, float radius) {
  // Sixteen steps of pi/8 go once around the circle.
  constexpr float kStep = 0.3926991f;  // pi / 8
  Vector2C points[16];
  for (int k = 0; k < 16; ++k) {
    const float angle = static_cast<float>(k) * kStep;
    // Sine gives x and cosine gives y, so point 0 lies at (centre.x, centre.y + radius) and the
    // points then move toward +x.
    points[k] = Vector2C(centre.x + radius * std::sin(angle), centre.y + radius * std::cos(angle));
  }
  // The two cross lines and the loop, all of it or nothing.
  FillRunC run;
  if (!run.fits_by([&](const FillWeigherC& weigher) {
        return weigher.segment(points[2], points[10]) + weigher.segment(points[6], points[14]) +
               loop_weight(weigher, points, 16);
      })) {
    return;
  }
  // Points 2 and 10 lie at pi/4 and 5pi/4, and points 6 and 14 at 3pi/4 and 7pi/4, so the cross
  // lines form a diagonal X through the centre.
  glBegin(GL_LINES);
  glVertex2f(points[2].x, points[2].y);
  glVertex2f(points[10].x, points[10].y);
  glVertex2f(points[6].x, points[6].y);
  glVertex2f(points[14].x, points[14].y);
  glEnd();
  glBegin(GL_LINE_LOOP);
  for (const Vector2C& p : points) glVertex2f(p.x, p.y);
  glEnd();
}
