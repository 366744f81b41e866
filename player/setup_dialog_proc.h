#pragma once

#include <string>

// The process-wide display settings that the setup dialog fills in: fullscreen false and
// resolution index 3 until it does.
struct DisplaySettings {
  bool fullscreen = false;
  int resolution_index = 3;
};
DisplaySettings& display_settings();

// The fullscreen size of a resolution index; false (size untouched) outside 0..8.
bool resolution_size(int index, int& width, int& height);

// What the unattended setting answers the dialog with.
struct UnattendedAnswer {
  bool run = true;
  bool fullscreen = true;
  int resolution_index = 3;
};
// "window": Fullscreen unchecked, run; "fullscreen:N": Fullscreen checked, resolution N, run;
// "exit": exit. Any other value takes the default button (run) with the dialog as it opens.
UnattendedAnswer parse_unattended_answer(const std::string& value);

// Shows the setup dialog modally (answered from SORVANTE_UNATTENDED when that is set, or with
// its default button when nothing can be shown). On "run" stores the fullscreen flag and the
// resolution index and answers true; "exit" or closing the dialog answer false.
bool show_setup_dialog();

// Opens the group's web page with the desktop's handler.
bool open_web_page();
