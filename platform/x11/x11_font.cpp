#include "platform/x11/x11_font.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"

namespace platform {

namespace {
constexpr int kGlyphs = 256;
}

X11Font* X11Font::load(const char* name) {
  X11Display* display = X11Display::get();
  if (display == nullptr || name == nullptr) return nullptr;
  X11ErrorTrap trap(*display);
  XFontStruct* info = XLoadQueryFont(display->handle(), name);
  if (trap.failed() || info == nullptr) {
    if (info != nullptr) XFreeFont(display->handle(), info);
    return nullptr;
  }
  auto* font = new X11Font();
  font->font_id_ = info->fid;
  font->info_ = info;
  font->ascent_ = info->ascent;
  font->descent_ = info->descent;
  font->advances_.assign(kGlyphs, 0);
  font->blank_.assign(kGlyphs, false);
  // Single-row fonts index per_char by glyph - min_char_or_byte2; fonts without per_char
  // give every glyph the maximum bounds.
  for (int glyph = 0; glyph < kGlyphs; ++glyph) {
    const unsigned g = static_cast<unsigned>(glyph);
    if (info->min_byte1 != 0 || g < info->min_char_or_byte2 || g > info->max_char_or_byte2) continue;
    const XCharStruct& metrics =
        info->per_char != nullptr ? info->per_char[g - info->min_char_or_byte2] : info->max_bounds;
    font->advances_[g] = metrics.width;
    font->blank_[g] = metrics.lbearing >= metrics.rbearing || metrics.ascent + metrics.descent <= 0;
  }
  return font;
}

X11Font::~X11Font() {
  X11Display* display = X11Display::get();
  if (display == nullptr || info_ == nullptr) return;
  XFreeFont(display->handle(), static_cast<XFontStruct*>(info_));
}

bool X11Font::build_display_lists(int first, int count, unsigned list_base) const {
  X11Display* display = X11Display::get();
  if (display == nullptr || first < 0 || count <= 0 || first + count > kGlyphs) return false;
  if (glXGetCurrentContext() == nullptr) return false;  // the lists belong to a context
  {
    X11ErrorTrap trap(*display);
    glXUseXFont(font_id_, first, count, static_cast<int>(list_base));
    if (trap.failed()) return false;
  }
  while (glGetError() != GL_NO_ERROR) {
  }  // earlier errors are not ours to report
  // Mesa leaves the lists of glyphs without ink empty, so text would not advance over them.
  // An empty bitmap cannot be compiled into a list there either (it reports out of memory),
  // so each blank glyph gets a one-pixel bitmap with the bit clear: it draws nothing.
  const GLubyte clear_bit[4] = {0, 0, 0, 0};
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  for (int glyph = first; glyph < first + count; ++glyph) {
    if (!blank_[static_cast<unsigned>(glyph)]) continue;
    glNewList(list_base + static_cast<unsigned>(glyph - first), GL_COMPILE);
    glBitmap(1, 1, 0.0f, 0.0f, static_cast<float>(advances_[static_cast<unsigned>(glyph)]), 0.0f,
             clear_bit);
    glEndList();
  }
  glPopClientAttrib();
  return glGetError() == GL_NO_ERROR;
}

int X11Font::advance(int glyph) const {
  if (glyph < 0 || glyph >= kGlyphs) return 0;
  return advances_[static_cast<unsigned>(glyph)];
}

}  // namespace platform
