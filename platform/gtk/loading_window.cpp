/*
 * Shows a loading window laid out like a dialog resource, where only the progress bar changes and
 * the other controls stay greyed out. open makes the calling thread GTK's owner through a GtkOwner
 * and builds the window; set_progress and pump then run GTK's pending work on that thread; close,
 * which the destructor also runs, destroys the window before giving ownership up.
 */
#include "platform/gtk/loading_window.h"

#include <gtk/gtk.h>

#include "platform/gtk/dialog_layout.h"
#include "platform/gtk/gtk_owner.h"

namespace platform {

namespace {

// Dialog 101 shares dialog 102's layout; only its progress bar is alive.
constexpr int kDialogWidth = 266;
constexpr int kDialogHeight = 195;
// This is wider than the 266-unit client area, so with a base of 6 the picture is scaled to 401
// pixels and cut to the 399 that are shown.
constexpr DialogRect kPicture{0, 0, 267, 171};
constexpr DialogRect kProgress{0, 171, 266, 9};
constexpr DialogRect kFullscreen{1, 183, 47, 10};
constexpr DialogRect kResolutions{51, 181, 64, 13};
constexpr DialogRect kWww{124, 180, 46, 15};
constexpr DialogRect kRun{172, 180, 46, 15};
constexpr DialogRect kExit{220, 180, 46, 15};

void place_disabled(const DialogLayout& layout, GtkWidget* widget, const DialogRect& rect) {
  gtk_widget_set_sensitive(widget, FALSE);
  layout.place(widget, rect);
}

// The window goes with its thread; closing it by its frame does nothing.
gboolean ignore_delete(GtkWidget*, GdkEvent*, gpointer) { return TRUE; }

}  // namespace

LoadingWindow::~LoadingWindow() { close(); }

bool LoadingWindow::open(const char* title, const void* picture, std::size_t picture_size) {
  close();
  owner_ = new GtkOwner();
  // Another thread owns GTK or there is no display, so no window is made and the owner is dropped.
  if (!owner_->owns()) {
    delete owner_;
    owner_ = nullptr;
    return false;
  }
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), title != nullptr ? title : "");
  gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
  gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_widget_set_name(window_, "loading_window");
  // Returning TRUE stops the default handler, so the frame's close button leaves the window up.
  g_signal_connect(window_, "delete-event", G_CALLBACK(ignore_delete), nullptr);

  const DialogLayout layout(window_, kDialogWidth, kDialogHeight);
  layout.place(layout.new_picture(picture, picture_size, kPicture), kPicture);
  bar_ = gtk_progress_bar_new();
  layout.place(bar_, kProgress);
  GtkWidget* fullscreen = gtk_check_button_new_with_label("Fullscreen");
  place_disabled(layout, fullscreen, kFullscreen);
  place_disabled(layout, gtk_combo_box_text_new(), kResolutions);
  place_disabled(layout, gtk_button_new_with_label("www"), kWww);
  place_disabled(layout, gtk_button_new_with_label("run"), kRun);
  place_disabled(layout, gtk_button_new_with_label("exit"), kExit);

  gtk_widget_show_all(window_);
  // Without this pump the window would not appear until the thread next runs GTK's work.
  pump();
  return true;
}

void LoadingWindow::set_progress(int percent) {
  if (bar_ == nullptr) return;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;  // the bar clamps, as a progress control does
  // A percent of 37 becomes a fraction of 0.37, and each change is pumped at once so the bar
  // redraws during loading.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(bar_), percent / 100.0);
  pump();
}

void LoadingWindow::pump() {
  if (owner_ != nullptr) GtkOwner::pump(false);
}

void LoadingWindow::close() {
  if (window_ != nullptr) {
    gtk_widget_destroy(window_);
    window_ = nullptr;
    bar_ = nullptr;
    // This runs while the thread still owns GTK, before the owner below releases the default
    // context, so the destruction is processed on this thread.
    GtkOwner::pump(false);
  }
  delete owner_;
  owner_ = nullptr;
}

}  // namespace platform
