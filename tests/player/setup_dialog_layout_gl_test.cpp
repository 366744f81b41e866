// The setup dialog and the loading window as GTK lays them out: every label gets at least its
// natural size, every control keeps to its resource rectangle (cut at the client area, as a
// dialog clips its controls), and the client area is 266 x 195 dialog units of the font the
// labels are drawn in, also when fontconfig has to stand another font in for the dialogs' one.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/gtk/dialog_layout.h"
#include "platform/gtk/gtk_owner.h"
#include "platform/gtk/loading_window.h"
#include "platform/x11/x11_display.h"
#include "platform/gtk/setup_dialog.h"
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

int natural_height(GtkWidget* widget) {
  int minimum = 0;
  int natural = 0;
  gtk_widget_get_preferred_height(widget, &minimum, &natural);
  return natural;
}

// The control lies at its rectangle, each edge rounded on its own as a dialog converts units,
// and what would lie past the client area (`client` pixels) is cut off: in a font 11 pixels
// high the buttons' bottom, 180 + 15 units down, rounds to a pixel below the client area's,
// 195 units.
void expect_at_rect(GtkWidget* widget, const DialogRect& rect, const DialogBaseUnits& base,
                    int client_width, int client_height, const char* what) {
  GtkAllocation at;
  gtk_widget_get_allocation(widget, &at);
  const int x = platform::dialog_units_to_pixels_x(base, rect.x);
  const int y = platform::dialog_units_to_pixels_y(base, rect.y);
  EXPECT_EQ(at.x, x) << what;
  EXPECT_EQ(at.y, y) << what;
  EXPECT_EQ(at.width, std::min(platform::dialog_units_to_pixels_x(base, rect.width),
                               client_width - x))
      << what;
  EXPECT_EQ(at.height, std::min(platform::dialog_units_to_pixels_y(base, rect.height),
                                client_height - y))
      << what;
}

// The content (a label or the list's shown item) has its natural size and lies inside its
// control: nothing of it is cut.
void expect_content_fits(GtkWidget* control, GtkWidget* content, const char* what) {
  ASSERT_NE(content, nullptr) << what;
  GtkAllocation outer;
  GtkAllocation inner;
  gtk_widget_get_allocation(control, &outer);
  gtk_widget_get_allocation(content, &inner);
  EXPECT_GE(inner.width, natural_width(content)) << what;
  EXPECT_GE(inner.height, natural_height(content)) << what;
  EXPECT_GE(inner.x, outer.x) << what;
  EXPECT_LE(inner.x + inner.width, outer.x + outer.width) << what;
  EXPECT_GE(inner.y, outer.y) << what;
  EXPECT_LE(inner.y + inner.height, outer.y + outer.height) << what;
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
  const DialogBaseUnits base = base_units_of(label);
  // The fallback test reads this line from a run of this program.
  std::printf("font in use: %s, %d pixels high\n", font_in_use(label).c_str(), base.y);

  const int width = platform::dialog_units_to_pixels_x(base, kDialogWidth);
  const int height = platform::dialog_units_to_pixels_y(base, kDialogHeight);
  EXPECT_EQ(gtk_widget_get_allocated_width(fixed), width);
  EXPECT_EQ(gtk_widget_get_allocated_height(fixed), height);
  EXPECT_EQ(gtk_widget_get_allocated_width(window), width);
  EXPECT_EQ(gtk_widget_get_allocated_height(window), height);

  for (const LabelledControl& control : kButtons) {
    GtkWidget* button = find_button(fixed, control.label);
    ASSERT_NE(button, nullptr) << control.label;
    expect_at_rect(button, control.rect, base, width, height, control.label);
    expect_content_fits(button, gtk_bin_get_child(GTK_BIN(button)), control.label);
  }
  GtkWidget* list = find_combo_box(fixed);
  ASSERT_NE(list, nullptr);
  expect_at_rect(list, kResolutions, base, width, height, "resolution list");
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

// What the fallback promises: the layout measures the font GTK draws the labels in, so the
// same checks pass in any font at least 10 pixels high at 8 points (every text font is) that
// fontconfig may stand in for the dialogs' one. Runs of this program check it in the font this
// machine stands in once the dialogs' font and its metric twins are taken away (Nimbus Sans
// where ghostscript's fonts are installed: 11 pixels high, the least tall of the usual
// stand-ins), and in DejaVu Sans, which every machine of this project has
// (tools/install-deps.sh) and which is wider than the dialogs' font, drawn at resolutions that
// make it 10 to 18 pixels high, for the fonts of other machines.
struct FallbackCase {
  const char* what;
  bool pin_dejavu;
  const char* dpi_scale;  // GDK_DPI_SCALE, or none
};
constexpr FallbackCase kFallbacks[] = {
    {"the machine's stand-in", false, nullptr},
    {"DejaVu Sans", true, nullptr},           // 13 pixels high
    {"DejaVu Sans, smaller", true, "0.75"},   // 10
    {"DejaVu Sans, small", true, "0.8"},      // 11
    {"DejaVu Sans, smallish", true, "0.9"},   // 12
    {"DejaVu Sans, large", true, "1.4"},      // 18
};

std::string fallback_config(const std::string& folder, bool pin_dejavu) {
  std::string select = "<rejectfont><glob>*/Liberation*</glob><glob>*/arial*</glob>"
                       "<glob>*/Arial*</glob></rejectfont>";
  if (pin_dejavu) {
    // Every other font is rejected by an empty pattern: a glob would reject the folders too,
    // which are then never read.
    select = "<acceptfont><pattern><patelt name=\"family\"><string>DejaVu Sans</string>"
             "</patelt></pattern></acceptfont><rejectfont><pattern/></rejectfont>";
  }
  // The fonts of this run's own configuration, so that a run given one (to hide some fonts)
  // hands it on.
  const char* own = std::getenv("FONTCONFIG_FILE");
  const std::string fonts = own != nullptr && own[0] == '/' ? own : "/etc/fonts/fonts.conf";
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         "  <include ignore_missing=\"yes\">" + fonts + "</include>\n"
         "  <cachedir>" + folder + "/cache</cachedir>\n"
         "  <selectfont>" + select + "</selectfont>\n"
         "</fontconfig>\n";
}

TEST(DialogFontFallback, LabelsStillFitInAnotherFont) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  player_test::TempDir dir;
  int least_height = 1000;
  int most_height = 0;
  for (const FallbackCase& fallback : kFallbacks) {
    SCOPED_TRACE(fallback.what);
    const std::string config = fallback_config(dir.path(), fallback.pin_dejavu);
    ASSERT_TRUE(player_test::write_file(dir / "fonts.conf",
                                        std::vector<uint8_t>(config.begin(), config.end())));
    player_test::EnvChanges env = {{"FONTCONFIG_FILE", dir / "fonts.conf"}};
    if (fallback.dpi_scale != nullptr) env["GDK_DPI_SCALE"] = fallback.dpi_scale;
    std::string output;
    const int code = player_test::run_program(
        {"setup_dialog_layout_gl_test", "--gtest_filter=DialogLayout.*"}, dir.path(), env, output,
        120, "/proc/self/exe");
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 2 tests"), std::string::npos) << output;
    const std::size_t line = output.find("font in use: ");
    ASSERT_NE(line, std::string::npos) << output;
    char family[64] = {};
    int height = 0;
    ASSERT_EQ(std::sscanf(output.c_str() + line, "font in use: %63[^,], %d pixels high", family,
                          &height),
              2)
        << output;
    EXPECT_NE(std::string(family).rfind("Liberation", 0), 0u) << family;
    EXPECT_NE(std::string(family).rfind("Arial", 0), 0u) << family;
    std::printf("%s: %s, %d pixels high\n", fallback.what, family, height);
    if (fallback.pin_dejavu) {
      EXPECT_STREQ(family, "DejaVu Sans");
      least_height = std::min(least_height, height);
      most_height = std::max(most_height, height);
    }
  }
  // The sizes cover the heights promised.
  EXPECT_LE(least_height, 10);
  EXPECT_GE(most_height, 18);
}

}  // namespace
