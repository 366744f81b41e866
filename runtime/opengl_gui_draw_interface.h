#pragma once

#include <cstdint>

#include "runtime/gui_draw_interface.h"

class OpenGLDeviceC;

// The GUI drawing interface of an OpenGL device, drawing in immediate mode. What it draws in
// a frame is weighed by its pixels from the frame's budget (FillWeigherC): a shape that does
// not fit is left out, a grid or a text draws its points or glyphs in order while they fit.
class OpenGLGUIDrawInterfaceC : public GUIDrawInterfaceC {
 public:
  // Glyph lists made by use_font(): one a byte value, so any text byte can be called.
  static constexpr int FONT_LIST_COUNT = 255;

  OpenGLGUIDrawInterfaceC();
  explicit OpenGLGUIDrawInterfaceC(OpenGLDeviceC* device);
  ~OpenGLGUIDrawInterfaceC() override;

  CoreObjectC* create() override;

  SuperClassIdC get_super_class_id() override;
  ClassIdC get_class_id() override;
  const char* get_name() override;
  DeviceInterfaceC* query_interface(SuperClassIdC super_class) override;
  int save(ChunkWriterC* writer) override;
  int load(ChunkReaderC* reader) override;

  void draw_layout(const ColorC& color) override;
  void begin_draw() override;
  void end_draw() override;
  platform::X11Font* use_font(platform::X11Font* font) override;
  void draw_text(const Vector2C& position, const char* text) override;
  void set_color(const ColorC& color) override;
  void set_point_size(float size) override;
  void draw_line(const Vector2C& a, const Vector2C& b) override;
  void draw_point(const Vector2C& point) override;
  void draw_grid(float width, float height, float spacing) override;
  void draw_selection_box(const Vector2C& a, const Vector2C& b) override;
  void draw_box(const Vector2C& a, const Vector2C& b) override;
  void draw_circle(const Vector2C& centre, float radius) override;

  // The first glyph list, 0 until use_font() has built them.
  unsigned get_font_list_base() const { return m_font_list_base; }

 private:
  OpenGLDeviceC* m_device = nullptr;
  unsigned m_font_list_base = 0;
  // The pixels of each glyph's bitmap (its advance times the font's height), from the font
  // of the last use_font().
  int32_t m_glyph_pixels[FONT_LIST_COUNT + 1] = {};
};
