#pragma once

#include <cstddef>

namespace platform {

// What the setup dialog (dialog 102) shows when it opens.
struct SetupDialogRequest {
  const char* title = "";                  // the welcome text
  const void* picture = nullptr;           // bitmap 204's bytes; null for none
  std::size_t picture_size = 0;
  const char* const* resolutions = nullptr;  // the drop-down list, in index order
  int resolution_count = 0;
  int selected = 0;           // the list's selection at opening
  bool fullscreen = true;     // "Fullscreen" checked at opening
  // Called when "www" is clicked; the dialog stays open.
  void (*on_www)(void* user) = nullptr;
  void* user = nullptr;
};

// Button ids the dialog ends with.
constexpr int SETUP_DIALOG_RUN = 1;
constexpr int SETUP_DIALOG_EXIT = 2;

struct SetupDialogResult {
  int button = SETUP_DIALOG_EXIT;  // SETUP_DIALOG_RUN or SETUP_DIALOG_EXIT (also on closing)
  bool fullscreen = false;         // "Fullscreen" checked when run was clicked
  int resolution = -1;             // the list's selection when run was clicked
};

// Shows the dialog modally on the calling thread, which takes GTK for as long as the dialog
// is open, and waits until it ends. The resolution list is enabled exactly while Fullscreen
// is checked. False, with the result untouched, when there is no display or GTK belongs to
// another thread.
bool run_setup_dialog(const SetupDialogRequest& request, SetupDialogResult& result);

}  // namespace platform
