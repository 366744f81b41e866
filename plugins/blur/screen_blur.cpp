#include "plugins/blur/screen_blur.h"

// Pixel buffer bindings (GL 1.5) and framebuffer objects (GL 3.0) through the entry points
// libGL exports.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "plugins/blur/blur_kernel.h"
#include "runtime/box2.h"
#include "runtime/float_to_int.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget_interface.h"
#include "runtime/gl_extension_list.h"
#include "runtime/vector2.h"
#include "runtime/viewport.h"

namespace {

// A rectangle of viewport pixels (origin lower left) and where it lies in the window.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int window_x = 0;  // x plus the GL viewport's origin: where the pixels are read and written
  int window_y = 0;
};

// The pixels that the viewport's scissor gives the box, rounded the same way, so the read
// and the write cover exactly the scissored area. False when no pixel is covered.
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

// Reverses the order of the rows in place.
void turn_rows_over(uint8_t* pixels, int row_bytes, int rows) {
  for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(pixels + static_cast<size_t>(top) * row_bytes,
                     pixels + static_cast<size_t>(top + 1) * row_bytes,
                     pixels + static_cast<size_t>(bottom) * row_bytes);
  }
}

// Pixel storage and transfer that move the bytes as they are: rows packed tightly (4-byte
// pixels keep every row aligned), no pixel buffer objects, no scale, bias or colour maps.
// The client state is the caller's glPushClientAttrib, the transfer state its glPushAttrib.
void set_plain_pixel_transfer() {
  for (GLenum store : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS,
                       GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS}) {
    glPixelStorei(store, 0);
  }
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
  for (GLenum scale : {GL_RED_SCALE, GL_GREEN_SCALE, GL_BLUE_SCALE, GL_ALPHA_SCALE}) {
    glPixelTransferf(scale, 1.0f);
  }
  for (GLenum bias : {GL_RED_BIAS, GL_GREEN_BIAS, GL_BLUE_BIAS, GL_ALPHA_BIAS}) {
    glPixelTransferf(bias, 0.0f);
  }
}

// Copies the pixels (rows top first) into the rectangle through a framebuffer object and a
// blit: no fragment of its own, no blending or mask in the way, so the pixels land exactly as
// they are. The blit turns the rows over, which also makes it a plain copy of the bytes for a
// driver whose window rows run top down. False (nothing written) when the texture cannot be
// read through a framebuffer object.
bool blit_back(const PixelRect& rect, const uint8_t* pixels) {
  GLint read_framebuffer = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_framebuffer);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Unsized, so the texture may keep the bytes in the window's own layout.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, rect.width, rect.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               pixels);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    // The rectangle lies inside the scissor already, and a blit is scissored too.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, rect.height, rect.width, 0, rect.window_x, rect.window_y,
                      rect.window_x + rect.width, rect.window_y + rect.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read_framebuffer));
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &texture);
  return complete;
}

}  // namespace

bool ScreenBlur::apply(ViewportC* viewport, const Box2C& box, float radius, int axes,
                       FrameBudgetInterfaceC* budget) {
  const BlurKernel kernel(radius);
  if (viewport == nullptr || kernel.is_empty() || (axes & (HORIZONTAL | VERTICAL)) == 0) {
    return false;
  }
  PixelRect rect;
  if (!pixel_rect_of(viewport, box.normalize(), rect)) return false;
  // The pixels go back through a texture of the rectangle's own size, made for this frame and
  // deleted with it (a name kept across frames could outlive the context and share group it
  // was made in), attached to a framebuffer object.
  if (!is_current_gl_extension("GL_ARB_texture_non_power_of_two") ||
      !is_current_gl_extension("GL_ARB_framebuffer_object")) {
    return false;
  }
  const int passes = 2 + ((axes & HORIZONTAL) != 0 ? 1 : 0) + ((axes & VERTICAL) != 0 ? 1 : 0);
  const double pixels = static_cast<double>(rect.width) * static_cast<double>(rect.height);
  if (budget != nullptr && !budget->take_fill(pixels * passes, FillWeigherC::QUAD_WEIGHT)) {
    return false;
  }

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The viewport is left with the pixel projection of the rectangle, as every blur leaves it.
  viewport->set_ortho_pixel(box, -1.0f, 1.0f);
  GLint pack_buffer = 0;
  GLint unpack_buffer = 0;
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer);
  glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  set_plain_pixel_transfer();

  // BGRA is the window's own layout, so reading and writing back move the bytes as they are.
  m_pixels.resize(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  glReadPixels(rect.window_x, rect.window_y, rect.width, rect.height, GL_BGRA, GL_UNSIGNED_BYTE,
               m_pixels.data());
  m_blur.blur(m_pixels.data(), rect.width, rect.height, axes, kernel);
  turn_rows_over(m_pixels.data(), rect.width * 4, rect.height);
  const bool written = blit_back(rect, m_pixels.data());

  glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer));
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  return written;
}
