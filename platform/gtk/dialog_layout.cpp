#include "platform/gtk/dialog_layout.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

constexpr const char* kStyleClass = "dialog-resource";
constexpr const char* kScreenStyleKey = "sorvante-dialog-resource-style";

// The theme's paddings and minimum sizes are made for roomier layouts than a dialog
// resource's: without these a button 15 units high or a check box 47 units wide would not
// hold its label, and controls would spill into their neighbours. The parts that do not grow
// with the font are no larger than a dialog's own: the check box's square is 13 pixels with
// its border, and the list's arrow 12, so that a check box 10 units high and a list 13 units
// high keep to their rectangles in any font at least 10 pixels high (the least tall text
// fonts at 8 points), not only in the dialogs' font, which is 13.
std::string dialog_css() {
  return std::string(".") + kStyleClass + " { font-family: \"" + kDialogFontFamily +
         "\"; font-size: " + std::to_string(kDialogFontPoints) + "pt; }\n." + kStyleClass +
         " button { min-width: 0; min-height: 0; padding: 2px 4px; }\n." + kStyleClass +
         " combobox button { padding: 0 4px; }\n." + kStyleClass +
         " combobox arrow { min-width: 12px; min-height: 12px; }\n." + kStyleClass +
         " checkbutton { padding: 0; }\n." + kStyleClass +
         " checkbutton check { min-width: 11px; min-height: 11px; margin: 0 3px 0 0; }\n." +
         kStyleClass + " checkbutton label { margin: 0; padding: 0; }\n";
}

// Once per screen: the provider lives as long as the screen does.
void install_dialog_style(GdkScreen* screen) {
  if (screen == nullptr || g_object_get_data(G_OBJECT(screen), kScreenStyleKey) != nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, dialog_css().c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(screen), kScreenStyleKey, provider, g_object_unref);
}

// As a dialog font is measured: the average width of the 52 letters, rounded, and the font's
// height. The widget's own Pango context holds the font the labels are drawn in, whichever
// font fontconfig found for the family.
DialogBaseUnits measure_base_units(GtkWidget* widget) {
  PangoLayout* layout =
      gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return DialogBaseUnits{(width / 26 + 1) / 2, height};
}

// units x base / divisor, rounded half up (the resources' units are never negative).
int scale_rounded(int units, int base, int divisor) {
  return (units * base * 2 + divisor) / (2 * divisor);
}

}  // namespace

int dialog_units_to_pixels_x(const DialogBaseUnits& base, int units) {
  return scale_rounded(units, base.x, 4);
}

int dialog_units_to_pixels_y(const DialogBaseUnits& base, int units) {
  return scale_rounded(units, base.y, 8);
}

DialogLayout::DialogLayout(GtkWidget* window, int width_units, int height_units) {
  install_dialog_style(gtk_widget_get_screen(window));
  gtk_style_context_add_class(gtk_widget_get_style_context(window), kStyleClass);
  base_ = measure_base_units(window);
  client_width_ = dialog_units_to_pixels_x(base_, width_units);
  client_height_ = dialog_units_to_pixels_y(base_, height_units);
  fixed_ = gtk_fixed_new();
  gtk_widget_set_size_request(fixed_, client_width_, client_height_);
  gtk_container_add(GTK_CONTAINER(window), fixed_);
}

void DialogLayout::to_pixels(const DialogRect& rect, int& x, int& y, int& width,
                             int& height) const {
  x = dialog_units_to_pixels_x(base_, rect.x);
  y = dialog_units_to_pixels_y(base_, rect.y);
  width = std::max(0, std::min(dialog_units_to_pixels_x(base_, rect.width), client_width_ - x));
  height = std::max(0, std::min(dialog_units_to_pixels_y(base_, rect.height), client_height_ - y));
}

void DialogLayout::place(GtkWidget* widget, const DialogRect& rect) const {
  int x, y, width, height;
  to_pixels(rect, x, y, width, height);
  gtk_widget_set_size_request(widget, width, height);
  gtk_fixed_put(GTK_FIXED(fixed_), widget, x, y);
}

GtkWidget* DialogLayout::new_picture(const void* bytes, std::size_t size,
                                     const DialogRect& rect) const {
  GtkWidget* image = gtk_image_new();
  if (bytes == nullptr || size == 0) return image;
  int x, y, shown_width, shown_height;
  to_pixels(rect, x, y, shown_width, shown_height);
  const int width = dialog_units_to_pixels_x(base_, rect.width);
  const int height = dialog_units_to_pixels_y(base_, rect.height);
  if (width <= 0 || height <= 0 || shown_width <= 0 || shown_height <= 0) return image;

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool written = gdk_pixbuf_loader_write(loader, static_cast<const guchar*>(bytes), size,
                                               nullptr) != FALSE;
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr) != FALSE;
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pixbuf != nullptr) {
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, width, height, GDK_INTERP_BILINEAR);
    if (scaled != nullptr) {
      // An image asks for its whole picture, so the part the client area cuts off goes here.
      GdkPixbuf* shown = gdk_pixbuf_new_subpixbuf(scaled, 0, 0, shown_width, shown_height);
      gtk_image_set_from_pixbuf(GTK_IMAGE(image), shown != nullptr ? shown : scaled);
      if (shown != nullptr) g_object_unref(shown);
      g_object_unref(scaled);
    }
  }
  g_object_unref(loader);
  return image;
}

}  // namespace platform
