#pragma once

#include <vector>

namespace platform {

// A core X font ("fixed" is built into every server) turned into OpenGL bitmap display
// lists, one list per glyph, for text drawn with glRasterPos and glCallLists.
class X11Font {
 public:
  // Loads the font; null when the server does not have it. Owned by the caller.
  static X11Font* load(const char* name);
  ~X11Font();

  // Fills the lists list_base .. list_base + count - 1 with the glyphs first ..
  // first + count - 1 in the current GL context. Each list draws its glyph and
  // advances the raster position by the glyph's width. Mesa leaves out blank glyphs such as
  // the space, so their lists are rebuilt here to advance without drawing.
  bool build_display_lists(int first, int count, unsigned list_base) const;

  // Horizontal advance of a glyph in pixels (0 for glyphs the font does not have).
  int advance(int glyph) const;
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }

  X11Font(const X11Font&) = delete;
  X11Font& operator=(const X11Font&) = delete;

 private:
  X11Font() = default;

  unsigned long font_id_ = 0;
  void* info_ = nullptr;  // Xlib's XFontStruct
  std::vector<int> advances_;  // by glyph 0..255
  std::vector<bool> blank_;    // glyphs without ink
  int ascent_ = 0;
  int descent_ = 0;
};

}  // namespace platform
