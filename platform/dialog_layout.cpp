/*
 * Converts dialog units to pixels with fixed base units of 6 by 13, sizes a fixed container and
 * its controls by them, and decodes an in-memory picture into an image widget scaled to its
 * rectangle. The container comes from new_dialog_fixed before controls go into it through
 * place_dialog_control.
 */
#include "platform/dialog_layout.h"

#include <gtk/gtk.h>

namespace platform {

namespace {
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
}  // namespace

// Integer division truncates, so 47 units give 47 * 6 / 4 = 70 pixels, not 70.5.
int dialog_units_to_pixels_x(int units) { return units * kBaseUnitX / 4; }

// 15 units give 15 * 13 / 8 = 24 pixels, with the 0.375 dropped.
int dialog_units_to_pixels_y(int units) { return units * kBaseUnitY / 8; }

GtkWidget* new_dialog_fixed(int width_units, int height_units) {
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, dialog_units_to_pixels_x(width_units),
                              dialog_units_to_pixels_y(height_units));
  return fixed;
}

void place_dialog_control(GtkWidget* fixed, GtkWidget* widget, const DialogRect& rect) {
  gtk_widget_set_size_request(widget, dialog_units_to_pixels_x(rect.width),
                              dialog_units_to_pixels_y(rect.height));
  gtk_fixed_put(GTK_FIXED(fixed), widget, dialog_units_to_pixels_x(rect.x),
                dialog_units_to_pixels_y(rect.y));
}

GtkWidget* new_dialog_picture(const void* bytes, std::size_t size, const DialogRect& rect) {
  GtkWidget* image = gtk_image_new();
  if (bytes == nullptr || size == 0) return image;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(bytes), size,
                                               nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  // A pixbuf is taken only when both writing and closing succeed; it belongs to the loader, so
  // only the scaled copy and the loader are released here.
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) {
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, dialog_units_to_pixels_x(rect.width),
                                                dialog_units_to_pixels_y(rect.height),
                                                GDK_INTERP_BILINEAR);
    if (scaled != nullptr) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), scaled);
      g_object_unref(scaled);
    }
  }
  g_object_unref(loader);
  return image;
}

}  // namespace platform
