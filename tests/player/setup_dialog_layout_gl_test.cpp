// The setup dialog and the loading window as GTK lays them out: every label gets at least its
// natural width, every control keeps to its resource rectangle, and the client area is
// 266 x 195 dialog units of the font the labels are drawn in, also when fontconfig has to
// stand another font in for the dialogs' one.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/dialog_layout.h"
#include "platform/gtk_owner.h"
#include "platform/loading_window.h"
#include "platform/x11_display.h"
#include "platform/setup_dialog.h"
#include "player_fixture.h"
#include "tests/platform/display_required.h"

namespace {

using platform::DialogBaseUnits;
using platform::DialogRect;

constexpr int kDialogWidth = 266;
constexpr int kDialogHeight = 195;

struct LabelledControl {
  const char* label;
  DialogRect rect;
};
constexpr LabelledControl kButtons[] = {
    {"Fullscreen", {1, 183, 47, 10}},
    {"www", {124, 180, 46, 15}},
    {"run", {172, 180, 46, 15}},
    {"exit", {220, 180, 46, 15}},
};
constexpr DialogRect kResolutions{51, 181, 64, 13};  // the closed list

GtkWidget* find_toplevel(const char* name) {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* item = windows; item != nullptr; item = item->next) {
    auto* widget = static_cast<GtkWidget*>(item->data);
    if (std::string(gtk_widget_get_name(widget)) == name) found = widget;
  }
  g_list_free(windows);
  return found;
}

GtkWidget* find_button(GtkWidget* fixed, const char* label) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
  GtkWidget* found = nullptr;
  for (GList* item = children; item != nullptr; item = item->next) {
    auto* widget = static_cast<GtkWidget*>(item->data);
    if (GTK_IS_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) != nullptr &&
        std::string(gtk_button_get_label(GTK_BUTTON(widget))) == label) {
      found = widget;
    }
  }
  g_list_free(children);
  return found;
}

GtkWidget* find_combo_box(GtkWidget* fixed) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
  GtkWidget* found = nullptr;
  for (GList* item = children; item != nullptr; item = item->next) {
    if (GTK_IS_COMBO_BOX(item->data)) found = static_cast<GtkWidget*>(item->data);
  }
  g_list_free(children);
  return found;
}

// Base units of the font the widget draws in, measured as a dialog font is measured.
DialogBaseUnits base_units_of(GtkWidget* widget) {
  PangoLayout* layout =
      gtk_widget_create_pango_layout(widget, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  g_object_unref(layout);
  return DialogBaseUnits{(width / 26 + 1) / 2, height};
}

// The family of the font fontconfig actually gave the widget.
std::string font_in_use(GtkWidget* widget) {
  PangoContext* context = gtk_widget_get_pango_context(widget);
  PangoFont* font = pango_context_load_font(context, pango_context_get_font_description(context));
  if (font == nullptr) return std::string();
  PangoFontDescription* description = pango_font_describe(font);
  std::string family = pango_font_description_get_family(description);
  pango_font_description_free(description);
  g_object_unref(font);
  return family;
}

int natural_width(GtkWidget* widget) {
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_width(widget, &minimum, &natural);
  return natural;
}

void expect_at_rect(GtkWidget* widget, const DialogRect& rect, const DialogBaseUnits& base,
                    const char* what) {
  GtkAllocation at;
  gtk_widget_get_allocation(widget, &at);
  EXPECT_EQ(at.x, platform::dialog_units_to_pixels_x(base, rect.x)) << what;
  EXPECT_EQ(at.y, platform::dialog_units_to_pixels_y(base, rect.y)) << what;
  EXPECT_EQ(at.width, platform::dialog_units_to_pixels_x(base, rect.width)) << what;
  EXPECT_EQ(at.height, platform::dialog_units_to_pixels_y(base, rect.height)) << what;
}

// The content (a label or the list's shown item) has its natural width and lies inside its
// control.
void expect_content_fits(GtkWidget* control, GtkWidget* content, const char* what) {
  ASSERT_NE(content, nullptr) << what;
  GtkAllocation outer;
  GtkAllocation inner;
  gtk_widget_get_allocation(control, &outer);
  gtk_widget_get_allocation(content, &inner);
  EXPECT_GE(inner.width, natural_width(content)) << what;
  EXPECT_GE(inner.x, outer.x) << what;
  EXPECT_LE(inner.x + inner.width, outer.x + outer.width) << what;
}

// Whether the window has been laid out: mapped, its client area allocated.
bool laid_out(GtkWidget* window) {
  GtkWidget* fixed = window != nullptr ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
  return fixed != nullptr && gtk_widget_get_mapped(window) &&
         gtk_widget_get_allocated_width(fixed) > 1;
}

void check_layout(GtkWidget* window) {
  GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(window));
  ASSERT_NE(fixed, nullptr);
  GtkWidget* fullscreen = find_button(fixed, "Fullscreen");
  ASSERT_NE(fullscreen, nullptr);
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(fullscreen));
  ASSERT_TRUE(GTK_IS_LABEL(label));

  const PangoFontDescription* asked =
      pango_context_get_font_description(gtk_widget_get_pango_context(label));
  EXPECT_STREQ(pango_font_description_get_family(asked), platform::kDialogFontFamily);
  EXPECT_EQ(pango_font_description_get_size(asked), platform::kDialogFontPoints * PANGO_SCALE);
  // The fallback test reads this line from a run of this program.
  std::printf("font in use: %s\n", font_in_use(label).c_str());

  const DialogBaseUnits base = base_units_of(label);
  const int width = platform::dialog_units_to_pixels_x(base, kDialogWidth);
  const int height = platform::dialog_units_to_pixels_y(base, kDialogHeight);
  EXPECT_EQ(gtk_widget_get_allocated_width(fixed), width);
  EXPECT_EQ(gtk_widget_get_allocated_height(fixed), height);
  EXPECT_EQ(gtk_widget_get_allocated_width(window), width);
  EXPECT_EQ(gtk_widget_get_allocated_height(window), height);

  for (const LabelledControl& control : kButtons) {
    GtkWidget* button = find_button(fixed, control.label);
    ASSERT_NE(button, nullptr) << control.label;
    expect_at_rect(button, control.rect, base, control.label);
    expect_content_fits(button, gtk_bin_get_child(GTK_BIN(button)), control.label);
  }
  GtkWidget* list = find_combo_box(fixed);
  ASSERT_NE(list, nullptr);
  expect_at_rect(list, kResolutions, base, "resolution list");
  expect_content_fits(list, gtk_bin_get_child(GTK_BIN(list)), "resolution list");
}

// Checks the open setup dialog once it is laid out, then closes it; closes it unchecked after
// a deadline, so that a dialog that never shows cannot hang the test.
struct SetupDialogCheck {
  std::chrono::steady_clock::time_point deadline;
  bool checked = false;
};

gboolean check_setup_dialog(gpointer data) {
  auto* check = static_cast<SetupDialogCheck*>(data);
  GtkWidget* window = find_toplevel("setup_dialog");
  const bool ready = laid_out(window);
  if (!ready && std::chrono::steady_clock::now() < check->deadline) return G_SOURCE_CONTINUE;
  if (ready) {
    check_layout(window);
    check->checked = true;
  }
  if (window != nullptr) gtk_window_close(GTK_WINDOW(window));
  return G_SOURCE_REMOVE;
}

// The longest entry shows, so the widest item has to fit the closed list.
const char* const kResolutionLabels[] = {"400x300", "1280x1024", "1600x1200"};

TEST(DialogLayout, SetupDialogLabelsFitTheirRectangles) {
  if (gl_test::no_display(platform::GtkOwner::start())) GTEST_SKIP() << "no display";
  platform::SetupDialogRequest request;
  request.title = "layout";
  request.resolutions = kResolutionLabels;
  request.resolution_count = 3;
  request.selected = 2;

  SetupDialogCheck check;
  check.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  g_timeout_add(20, check_setup_dialog, &check);
  platform::SetupDialogResult result;
  ASSERT_TRUE(platform::run_setup_dialog(request, result));
  EXPECT_TRUE(check.checked) << "the dialog was never laid out";
  EXPECT_EQ(result.button, platform::SETUP_DIALOG_EXIT);
}

// A picture one unit wider than the window, which the window clips instead of growing.
std::vector<gchar> png_picture() {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  gchar* bytes = nullptr;
  gsize size = 0;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  std::vector<gchar> picture;
  if (saved) picture.assign(bytes, bytes + size);
  g_free(bytes);
  return picture;
}

TEST(DialogLayout, LoadingWindowUsesTheSameLayout) {
  if (gl_test::no_display(platform::GtkOwner::start())) GTEST_SKIP() << "no display";
  const std::vector<gchar> picture = png_picture();
  ASSERT_FALSE(picture.empty());
  platform::LoadingWindow loading;
  ASSERT_TRUE(loading.open("layout", picture.data(), picture.size()));
  GtkWidget* window = find_toplevel("loading_window");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!laid_out(window) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    loading.pump();
  }
  ASSERT_TRUE(laid_out(window));
  check_layout(window);
  loading.close();
}

// On a machine without the dialogs' font or a metric twin of it, fontconfig stands its
// default sans in and the layout measures that, so the same checks pass in a run of this
// program with the twins taken away.
TEST(DialogFontFallback, LabelsStillFitInAnotherFont) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  player_test::TempDir dir;
  const std::string config =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
      "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
      "  <cachedir>" + dir.path() + "/cache</cachedir>\n"
      "  <selectfont><rejectfont><glob>*/Liberation*</glob><glob>*/arial*</glob>"
      "<glob>*/Arial*</glob></rejectfont></selectfont>\n"
      "</fontconfig>\n";
  ASSERT_TRUE(player_test::write_file(dir / "fonts.conf",
                                      std::vector<uint8_t>(config.begin(), config.end())));
  std::string output;
  const int code = player_test::run_program(
      {"setup_dialog_layout_gl_test", "--gtest_filter=DialogLayout.*"}, dir.path(),
      {{"FONTCONFIG_FILE", dir / "fonts.conf"}}, output, 120, "/proc/self/exe");
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
  EXPECT_NE(output.find("font in use: "), std::string::npos) << output;
  EXPECT_EQ(output.find("font in use: Liberation"), std::string::npos) << output;
  EXPECT_EQ(output.find("font in use: Arial"), std::string::npos) << output;
}

}  // namespace
