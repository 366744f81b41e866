/*
 * Shows the setup dialog modally on the calling thread and reports which button ended it.
 * run_setup_dialog builds the window from fixed dialog-unit rectangles through DialogLayout. It
 * then connects every control's signal to one DialogState on its own stack, so the handlers share
 * the request, the result and the done flag with it. The run, exit, close and Esc handlers all
 * lead into end_dialog, which copies the checkbox and list into the result and sets done. The pump
 * loop stops on that flag, and the window is destroyed before the function returns.
 */
#include "platform/gtk/setup_dialog.h"

#include <gtk/gtk.h>

#include "platform/system/debug_sink.h"
#include "platform/gtk/dialog_layout.h"
#include "platform/gtk/gtk_owner.h"

namespace platform {

namespace {

// Dialog 102: 266 x 195 dialog units.
constexpr int kDialogWidth = 266;
constexpr int kDialogHeight = 195;
constexpr DialogRect kPicture{0, 0, 267, 171};
constexpr DialogRect kProgress{0, 171, 266, 9};
constexpr DialogRect kFullscreen{1, 183, 47, 10};
constexpr DialogRect kResolutions{51, 181, 64, 13};  // the closed list's height
constexpr DialogRect kWww{124, 180, 46, 15};
constexpr DialogRect kRun{172, 180, 46, 15};
constexpr DialogRect kExit{220, 180, 46, 15};

// Reaches every handler through its user-data pointer; it lives on run_setup_dialog's stack and is
// valid only while that call runs.
struct DialogState {
  const SetupDialogRequest* request = nullptr;
  SetupDialogResult* result = nullptr;
  GtkWidget* fullscreen = nullptr;
  GtkWidget* resolutions = nullptr;
  bool drawn = false;
  bool done = false;
};

// Only the first ending counts: an Esc or a close that arrives after run was clicked leaves the
// result as run set it. On exit the fullscreen and resolution fields keep whatever the caller put
// in them.
void end_dialog(DialogState* state, int button) {
  if (state->done) return;
  state->result->button = button;
  if (button == SETUP_DIALOG_RUN) {
    state->result->fullscreen =
        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(state->fullscreen)) != FALSE;
    // -1 when the list has nothing selected.
    state->result->resolution = gtk_combo_box_get_active(GTK_COMBO_BOX(state->resolutions));
  }
  state->done = true;
}

// The debugger lines below let a script that drives the dialog through X wait for each
// step to have been handled instead of guessing with delays.
void on_fullscreen_toggled(GtkToggleButton* button, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  const bool checked = gtk_toggle_button_get_active(button) != FALSE;
  // The list follows the checkbox: unchecking greys it out and checking enables it again.
  gtk_widget_set_sensitive(state->resolutions, checked);
  debug_printf("Setup dialog: fullscreen %d, list %s\n", checked ? 1 : 0,
               gtk_widget_get_sensitive(state->resolutions) ? "enabled" : "disabled");
}

void on_resolution_changed(GtkComboBox* list, gpointer) {
  debug_printf("Setup dialog: resolution %d\n", gtk_combo_box_get_active(list));
}

// After the first draw every control has its place and takes clicks.
gboolean on_drawn(GtkWidget*, cairo_t*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  // Only the first draw logs, so the driving script sees "ready" once per dialog.
  if (!state->drawn) {
    state->drawn = true;
    debug_output("Setup dialog: ready\n");
  }
  // FALSE lets the draw go on to any other handlers.
  return FALSE;
}

void on_run(GtkButton*, gpointer data) { end_dialog(static_cast<DialogState*>(data), SETUP_DIALOG_RUN); }

void on_exit(GtkButton*, gpointer data) { end_dialog(static_cast<DialogState*>(data), SETUP_DIALOG_EXIT); }

void on_www(GtkButton*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  // The dialog is not ended; the callback runs from inside the pump loop and gets the caller's
  // user pointer back unchanged.
  if (state->request->on_www != nullptr) state->request->on_www(state->request->user);
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  end_dialog(static_cast<DialogState*>(data), SETUP_DIALOG_EXIT);
  return TRUE;  // the window is destroyed by the caller
}

// Esc cancels a dialog, which here is "exit".
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  // Other keys return FALSE so the focused control still gets them, for example Space on the
  // checkbox.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  end_dialog(static_cast<DialogState*>(data), SETUP_DIALOG_EXIT);
  return TRUE;
}

}  // namespace

bool run_setup_dialog(const SetupDialogRequest& request, SetupDialogResult& result) {
  GtkOwner owner;
  // Without GTK for this thread nothing is built and the result is left as the caller gave it.
  if (!owner.owns()) return false;

  DialogState state;
  state.request = &request;
  state.result = &result;

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), request.title != nullptr ? request.title : "");
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_widget_set_name(window, "setup_dialog");

  const DialogLayout layout(window, kDialogWidth, kDialogHeight);
  layout.place(layout.new_picture(request.picture, request.picture_size, kPicture), kPicture);
  // The bar is part of the shared dialog layout; this dialog never drives it.
  layout.place(gtk_progress_bar_new(), kProgress);

  state.fullscreen = gtk_check_button_new_with_label("Fullscreen");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(state.fullscreen), request.fullscreen);
  layout.place(state.fullscreen, kFullscreen);

  state.resolutions = gtk_combo_box_text_new();
  for (int i = 0; i < request.resolution_count; ++i) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(state.resolutions), request.resolutions[i]);
  }
  // request.selected indexes the entries in the order appended above, so 2 selects resolutions[2].
  gtk_combo_box_set_active(GTK_COMBO_BOX(state.resolutions), request.selected);
  layout.place(state.resolutions, kResolutions);

  GtkWidget* www = gtk_button_new_with_label("www");
  layout.place(www, kWww);
  GtkWidget* run = gtk_button_new_with_label("run");
  // Together with gtk_window_set_default below, this lets Enter in the window activate run.
  gtk_widget_set_can_default(run, TRUE);
  layout.place(run, kRun);
  GtkWidget* exit = gtk_button_new_with_label("exit");
  layout.place(exit, kExit);

  // The signals are connected only after the initial values are set, so setting the checkbox and
  // the list above runs no handler and prints no debugger line.
  g_signal_connect(state.fullscreen, "toggled", G_CALLBACK(on_fullscreen_toggled), &state);
  g_signal_connect(state.resolutions, "changed", G_CALLBACK(on_resolution_changed), &state);
  g_signal_connect_after(window, "draw", G_CALLBACK(on_drawn), &state);
  g_signal_connect(www, "clicked", G_CALLBACK(on_www), &state);
  g_signal_connect(run, "clicked", G_CALLBACK(on_run), &state);
  g_signal_connect(exit, "clicked", G_CALLBACK(on_exit), &state);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &state);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key), &state);

  gtk_window_set_default(GTK_WINDOW(window), run);
  gtk_widget_show_all(window);
  // The first control takes the focus, as a dialog's first tab stop does.
  gtk_widget_grab_focus(state.fullscreen);

  while (!state.done) GtkOwner::pump(true);

  // The loop has ended, so no handler is running on state; destroying the window here, while state
  // still exists, ends its widgets before state goes out of scope.
  gtk_widget_destroy(window);
  // Let the server see the dialog go before the show starts.
  GtkOwner::pump(false);
  return true;
}

}  // namespace platform
