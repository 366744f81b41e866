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

// Dialog units to pixels for the dialogs' font (8 point): a quarter of the average character
// width across, an eighth of the character height down, with the usual base units 6 x 13.
int dialog_units_to_pixels_x(int units);
int dialog_units_to_pixels_y(int units);

// A fixed-layout container of the given client size in dialog units, for the dialogs'
// controls; owned by the window it is added to.
_GtkWidget* new_dialog_fixed(int width_units, int height_units);

// Puts the widget into the fixed container at the rectangle (dialog units).
void place_dialog_control(_GtkWidget* fixed, _GtkWidget* widget, const DialogRect& rect);

// An image widget showing the picture (any image format GdkPixbuf reads from memory, such as
// a BMP), scaled to the rectangle; an empty image when the bytes cannot be read.
_GtkWidget* new_dialog_picture(const void* bytes, std::size_t size, const DialogRect& rect);

}  // namespace platform
