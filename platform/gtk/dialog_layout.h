#pragma once

#include <cstddef>

struct _GtkWidget;

namespace platform {

// A dialog resource's rectangle in dialog units.
struct DialogRect {
  int x;
  int y;
  int width;
  int height;
};

// Pixels per 4 dialog units across (the font's average character width) and per 8 down (its
// height).
struct DialogBaseUnits {
  int x;
  int y;
};

// The dialogs' font; fontconfig picks the closest font the machine has.
constexpr const char* kDialogFontFamily = "Arial";
constexpr int kDialogFontPoints = 8;

// Dialog units to pixels, rounded to the nearest pixel.
int dialog_units_to_pixels_x(const DialogBaseUnits& base, int units);
int dialog_units_to_pixels_y(const DialogBaseUnits& base, int units);

// Lays a dialog resource out in a window: draws the window's controls in the dialogs' font and
// converts dialog units with that font's base units as GTK draws it, so that labels fit their
// rectangles even when fontconfig has to fall back to another font.
class DialogLayout {
 public:
  // Styles the window and adds to it a fixed container of the client size (dialog units),
  // owned by the window.
  DialogLayout(_GtkWidget* window, int width_units, int height_units);

  // Puts the widget at the rectangle; what lies outside the client area is cut off, as a
  // dialog clips its controls.
  void place(_GtkWidget* widget, const DialogRect& rect) const;

  // An image widget showing the picture (any image format GdkPixbuf reads from memory, such as
  // a BMP) scaled to the rectangle; an empty image when the bytes cannot be read. Not yet
  // placed.
  _GtkWidget* new_picture(const void* bytes, std::size_t size, const DialogRect& rect) const;

  DialogLayout(const DialogLayout&) = delete;
  DialogLayout& operator=(const DialogLayout&) = delete;

 private:
  // The rectangle in pixels, cut to the client area.
  void to_pixels(const DialogRect& rect, int& x, int& y, int& width, int& height) const;

  _GtkWidget* fixed_ = nullptr;
  DialogBaseUnits base_{};
  int client_width_ = 0;   // pixels
  int client_height_ = 0;
};

}  // namespace platform
