#pragma once

#include "runtime/device_interface.h"

class Vector2C;
struct ColorC;

namespace platform {
class X11Font;
}

// Simple 2D drawing in layout coordinates over a device's picture, for editing aids. The
// operation order is part of the plug-in interface.
class GUIDrawInterfaceC : public DeviceInterfaceC {
 public:
  ~GUIDrawInterfaceC() override = default;

  // Fills the viewport's frame box with the colour.
  virtual void draw_layout(const ColorC& color) = 0;
  // Sets up 2D drawing in layout coordinates; the other drawing operations need it.
  virtual void begin_draw() = 0;
  virtual void end_draw() = 0;
  // Builds the glyph lists of the font for draw_text(); returns the font.
  virtual platform::X11Font* use_font(platform::X11Font* font) = 0;
  virtual void draw_text(const Vector2C& position, const char* text) = 0;
  virtual void set_color(const ColorC& color) = 0;
  virtual void set_point_size(float size) = 0;
  virtual void draw_line(const Vector2C& a, const Vector2C& b) = 0;
  virtual void draw_point(const Vector2C& point) = 0;
  virtual void draw_grid(float width, float height, float spacing) = 0;
  virtual void draw_selection_box(const Vector2C& a, const Vector2C& b) = 0;
  virtual void draw_box(const Vector2C& a, const Vector2C& b) = 0;
  virtual void draw_circle(const Vector2C& centre, float radius) = 0;
};
