#include "plugins/blur/screen_blur.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

#include "plugins/blur/blur_kernel.h"
#include "runtime/box2.h"
#include "runtime/float_to_int.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"

namespace {

// A rectangle of viewport pixels (origin lower left) and where it lies in the window.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int window_x = 0;  // x plus the GL viewport's origin: where glCopyTexSubImage2D reads
  int window_y = 0;
};

// The pixels that the viewport's scissor gives the box, rounded the same way, so the copy
// and the drawing cover exactly the scissored area. False when no pixel is covered.
bool pixel_rect_of(ViewportC* viewport, const Box2C& box, PixelRect& rect) {
  const Box2C clipped = box.intersect(viewport->get_frame());
  const Vector2C corner = viewport->layout_to_client(clipped.min);
  const Vector2C size = viewport->layout_to_client_delta(clipped.max + -clipped.min);
  int x0 = float_to_int(static_cast<double>(corner.x) + 0.5);
  int y0 = float_to_int(static_cast<double>(corner.y) + 0.5);
  const int w = float_to_int(static_cast<double>(size.x) + 0.5);
  const int h = float_to_int(static_cast<double>(size.y) + 0.5);
  // Not a number or beyond int: float_to_int gives INT_MIN, caught here.
  if (x0 == INT32_MIN || y0 == INT32_MIN || w <= 0 || h <= 0) return false;
  // The frame may reach past the pixels (a layout grown around it); read only real pixels.
  int x1 = x0 + w > viewport->get_width() ? viewport->get_width() : x0 + w;
  int y1 = y0 + h > viewport->get_height() ? viewport->get_height() : y0 + h;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 <= x0 || y1 <= y0) return false;

  GLint gl_viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, gl_viewport);
  rect.x = x0;
  rect.y = y0;
  rect.width = x1 - x0;
  rect.height = y1 - y0;
  rect.window_x = x0 + gl_viewport[0];
  rect.window_y = y0 + gl_viewport[1];
  return true;
}

bool has_extension(const char* name) {
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (list == nullptr) return false;
  const size_t length = std::strlen(name);
  for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
    const bool starts = at == list || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) return true;
  }
  return false;
}

// Fixed-function state for drawing the texture straight back: no lighting, depth, fog,
// programs or other texture units may change the copied colours. Everything set here is
// undone by the caller's glPopAttrib.
void set_copy_state() {
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glDisable(GL_COLOR_LOGIC_OP);
  glDisable(GL_DITHER);
  if (has_extension("GL_ARB_vertex_program")) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (has_extension("GL_ARB_fragment_program")) glDisable(GL_FRAGMENT_PROGRAM_ARB);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDepthMask(GL_FALSE);
  // The alpha channel keeps what was drawn; only the colours are blurred.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glBlendEquation(GL_FUNC_ADD);

  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
  for (GLint unit = units - 1; unit >= 0; --unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
  }
  // Unit 0 is active from here on.
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

// One round: the texture (a copy of the rectangle) drawn back once per offset along the
// axis, sample k blended in with weight 1/(k+1), so the rectangle ends up holding the
// plain average of all samples and an area of one colour keeps that colour exactly.
void draw_round(const PixelRect& rect, int axis, const float* offsets, int count) {
  const float x0 = static_cast<float>(rect.x);
  const float y0 = static_cast<float>(rect.y);
  const float x1 = static_cast<float>(rect.x + rect.width);
  const float y1 = static_cast<float>(rect.y + rect.height);
  // Texture coordinates per pixel of offset along the axis.
  const bool along_x = axis == ScreenBlur::HORIZONTAL;
  const float per_pixel_u = along_x ? 1.0f / static_cast<float>(rect.width) : 0.0f;
  const float per_pixel_v = along_x ? 0.0f : 1.0f / static_cast<float>(rect.height);
  for (int k = 0; k < count; ++k) {
    const float du = offsets[k] * per_pixel_u;
    const float dv = offsets[k] * per_pixel_v;
    if (k == 0) {
      glDisable(GL_BLEND);
    } else {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f / static_cast<float>(k + 1));
    glBegin(GL_QUADS);
    glTexCoord2f(du, dv);
    glVertex2f(x0, y0);
    glTexCoord2f(1.0f + du, dv);
    glVertex2f(x1, y0);
    glTexCoord2f(1.0f + du, 1.0f + dv);
    glVertex2f(x1, y1);
    glTexCoord2f(du, 1.0f + dv);
    glVertex2f(x0, y1);
    glEnd();
  }
}

// Copies the rectangle's current pixels into the bound texture, which has its size.
void copy_rect(const PixelRect& rect) {
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.window_x, rect.window_y, rect.width,
                      rect.height);
}

void blur_axis(const PixelRect& rect, int axis, const BlurKernel& kernel) {
  float offsets[BlurKernel::MAX_SAMPLES];
  for (int i = 0; i < kernel.get_fine_count(); ++i) offsets[i] = kernel.get_fine_offset(i);
  copy_rect(rect);
  draw_round(rect, axis, offsets, kernel.get_fine_count());
  if (kernel.get_coarse_count() == 0) return;
  for (int i = 0; i < kernel.get_coarse_count(); ++i) offsets[i] = kernel.get_coarse_offset(i);
  copy_rect(rect);
  draw_round(rect, axis, offsets, kernel.get_coarse_count());
}

}  // namespace

bool ScreenBlur::apply(ViewportC* viewport, const Box2C& box, float radius, int axes) {
  const BlurKernel kernel(radius);
  if (viewport == nullptr || kernel.is_empty() || (axes & (HORIZONTAL | VERTICAL)) == 0) {
    return false;
  }
  PixelRect rect;
  if (!pixel_rect_of(viewport, box.normalize(), rect)) return false;
  // The texture is made for this frame and deleted with it: it is read only here, and a
  // name kept across frames could outlive the context (and share group) it was made in.
  // Its size is the rectangle's own, which needs textures of any size.
  if (!has_extension("GL_ARB_texture_non_power_of_two")) return false;

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // Pixel coordinates, with the scissor on the rectangle: nothing outside it is touched.
  viewport->set_ortho_pixel(box, -1.0f, 1.0f);
  set_copy_state();

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // RGB: the samples' weights come from the colour's alpha alone, whatever the frame's
  // alpha channel holds.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, rect.width, rect.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
               nullptr);

  if ((axes & HORIZONTAL) != 0) blur_axis(rect, HORIZONTAL, kernel);
  if ((axes & VERTICAL) != 0) blur_axis(rect, VERTICAL, kernel);

  glBindTexture(GL_TEXTURE_2D, 0);
  glDeleteTextures(1, &texture);
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
  return true;
}
