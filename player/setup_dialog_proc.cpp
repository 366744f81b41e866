/*
 * Drives the setup dialog and keeps its answer. show_setup_dialog takes that answer from the
 * unattended environment variable, from the dialog, or from the dialog's defaults. store_run
 * writes it into the process-wide settings, which run_player later reads through display_settings
 * and resolution_size.
 */
#include "player/setup_dialog_proc.h"

#include <cerrno>
#include <cstdlib>

#include "platform/system/debug_sink.h"
#include "platform/gtk/setup_dialog.h"
#include "platform/gtk/web_page.h"
#include "player/build_settings.h"
#include "player/resource_export.h"

namespace {

struct Resolution {
  const char* label;
  int width;
  int height;
};

// The order matches the dialog's list, so an index from the dialog selects the same entry here.
constexpr Resolution kResolutions[9] = {
    {"400x300", 400, 300},    {"512x384", 512, 384},   {"640x480", 640, 480},
    {"800x600", 800, 600},    {"1024x768", 1024, 768}, {"1152x864", 1152, 864},
    {"1280x960", 1280, 960},  {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
};

void on_www(void*) { open_web_page(); }

// Always true, so callers can return it as the run answer.
bool store_run(bool fullscreen, int resolution_index) {
  display_settings().fullscreen = fullscreen;
  display_settings().resolution_index = resolution_index;
  platform::debug_printf("Setup dialog: run, fullscreen %d, resolution %d\n", fullscreen ? 1 : 0,
                         resolution_index);
  return true;
}

}  // namespace

DisplaySettings& display_settings() {
  static DisplaySettings settings;
  return settings;
}

bool resolution_size(int index, int& width, int& height) {
  if (index < 0 || index >= 9) return false;
  width = kResolutions[index].width;
  height = kResolutions[index].height;
  return true;
}

UnattendedAnswer parse_unattended_answer(const std::string& value) {
  UnattendedAnswer answer;
  if (value == "window") {
    answer.fullscreen = false;
  } else if (value == "exit") {
    answer.run = false;
  } else if (value.rfind("fullscreen:", 0) == 0) {
    // 11 is the length of the prefix. Example: "fullscreen:5" selects 1152x864, "fullscreen:12"
    // gives -1, and "fullscreen:" or "fullscreen:5x" keeps index 3 with Fullscreen checked.
    const std::string number = value.substr(11);
    char* end = nullptr;
    errno = 0;
    const long index = std::strtol(number.c_str(), &end, 10);
    // A number the list cannot hold selects nothing, as an out-of-range selection does.
    if (!number.empty() && end != nullptr && *end == '\0' && errno == 0) {
      // With -1, resolution_size later answers false, so the player keeps the 640x480 it sets
      // first.
      answer.resolution_index = index >= -1 && index < 9 ? static_cast<int>(index) : -1;
    }
  }
  return answer;
}

bool show_setup_dialog() {
  const char* unattended = std::getenv("SORVANTE_UNATTENDED");
  if (unattended != nullptr) {
    const UnattendedAnswer answer = parse_unattended_answer(unattended);
    if (!answer.run) return false;
    return store_run(answer.fullscreen, answer.resolution_index);
  }

  // The labels point into the static table, so this array only has to outlive the dialog call.
  const char* labels[9];
  for (int i = 0; i < 9; ++i) labels[i] = kResolutions[i].label;
  platform::SetupDialogRequest request;
  request.title = SORVANTE_WELCOME_TEXT;
  request.picture = get_resource_data("BITMAP", "204", &request.picture_size);
  request.resolutions = labels;
  request.resolution_count = 9;
  // Opens on the stored index, which is 3 (800x600) unless something set it earlier.
  request.selected = display_settings().resolution_index;
  request.fullscreen = true;
  request.on_www = on_www;

  platform::SetupDialogResult result;
  if (!platform::run_setup_dialog(request, result)) {
    // Nothing can be shown: the default button with the dialog as it opens.
    return store_run(request.fullscreen, request.selected);
  }
  // Any other button, including closing the dialog, answers false and stores nothing.
  if (result.button != platform::SETUP_DIALOG_RUN) return false;
  return store_run(result.fullscreen, result.resolution);
}

bool open_web_page() { return platform::open_web_page(SORVANTE_WEB_ADDRESS); }
