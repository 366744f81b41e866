/*
 * Runs the program for the mode the command line gives. The export modes write embedded files next
 * to the program and return 0. The play mode asks the setup dialog, starts the loading window and
 * builds the player; it then binds the sound library, adds the plugins, loads the media and runs.
 * Each failure along the way ends the process through fatal_error with code 1 or 10.
 */
#include "player/win_main.h"

#include <vector>

#include "platform/x11/cursor.h"
#include "platform/system/memory_module.h"
#include "platform/system/module_loader.h"
#include "platform/system/regular_file.h"
#include "player/blur_plugin.h"
#include "player/builtin_classes.h"
#include "player/caps_test.h"
#include "player/command_line.h"
#include "player/fatal_error.h"
#include "player/fmod_binding.h"
#include "player/frame_capture.h"
#include "player/loading_thread.h"
#include "player/module_search.h"
#include "player/resource_export.h"
#include "player/setup_dialog_proc.h"
#include "runtime/player.h"
#include "runtime/sound_calls.h"

namespace {

// The files go into the folder of argv[0]; export_all writes all four.
void export_resources(StartupMode mode, const char* program_path) {
  const std::string folder = export_folder_of(program_path);
  if (mode == StartupMode::export_dlls || mode == StartupMode::export_all) {
    export_dll_resource(folder, "fmod.dll");
    export_dll_resource(folder, "blurplugin.dll");
  }
  if (mode == StartupMode::export_media || mode == StartupMode::export_all) {
    export_demo(folder, "demo");
    export_music(folder, "music");
  }
}

void load_sound_library(StartupMode mode) {
  bool bound = false;
  // By mode, the library comes from a file on disk or from the embedded copy loaded in memory.
  // Either way its calls are installed only after binding succeeded.
  if (dlls_from_files(mode)) {
    platform::Module* module = load_module_beside_program("fmod.dll");
    if (module == nullptr) fatal_error("fmod.dll failed to be loaded.", 1);
    bound = bind_fmod_module(module);
  } else {
    std::size_t size = 0;
    const void* bytes = get_resource_data("DLL", "fmod.dll", &size);
    platform::MemoryModule* image =
        bytes != nullptr ? platform::load_memory_module(bytes, size, "fmod.dll") : nullptr;
    if (image == nullptr) fatal_error("fmod.dll failed to be loaded.", 1);
    bound = bind_fmod_image(image);
  }
  if (!bound) fatal_error("fmod.dll failed to be initialized.", 1);
  set_sound_calls(get_fmod_sound_calls());
}

// The largest music file read: over two hours at 256 kbit/s. A larger one is refused before it
// is read, since the whole of it is held while the show plays.
constexpr std::size_t MUSIC_LIMIT = std::size_t{256} << 20;

void load_media(StartupMode mode, PlayerC& player) {
  int result = 0;
  if (media_from_files(mode)) {
    static std::vector<unsigned char> music;
    // Read whole, and kept until the process ends: the player plays from the block.
    if (!platform::read_regular_file("music.mp3", music, MUSIC_LIMIT)) {
      fatal_error("loading music failed.", 10);
    }
    // In both branches the music is handed over before the document loads.
    player.set_music_data(music.data(), music.size());
    result = player.load_document("demo.dmo");
  } else {
    std::size_t music_size = 0;
    const void* music = get_resource_data("MP3", "music", &music_size);
    player.set_music_data(music, music_size);
    std::size_t demo_size = 0;
    const void* demo = get_resource_data("DMO", "demo", &demo_size);
    result = player.load_document_from_memory(demo, demo_size);
  }
  // A nonzero result from either loader ends the process with code 10.
  if (result != 0) fatal_error("loading demo failed.", 10);
}

void hide_cursor() {
  // The call repeats until the returned count is negative, with at most 101 calls in all;
  // show_cursor below mirrors this until the count is no longer negative.
  int count = platform::show_cursor(false);
  for (int i = 0; count >= 0 && i < 100; ++i) count = platform::show_cursor(false);
}

void show_cursor() {
  int count = platform::show_cursor(true);
  for (int i = 0; count < 0 && i < 100; ++i) count = platform::show_cursor(true);
}

// Steps from the player's construction to its destruction; the player lives on this
// function's stack.
int run_player(StartupMode mode) {
  PlayerC player;
  player.load_plugins("plugins");
  load_sound_library(mode);
  register_builtin_classes(player);
  if (dlls_from_files(mode)) {
    load_blur_plugin_from_disk("blurplugin.dll", player);
  } else {
    load_blur_plugin_from_resource("blurplugin.dll", player);
  }
  player.init(nullptr, display_settings().fullscreen);
  // 640x480 stays as the size when the stored index is outside 0..8, as the -1 from an unattended
  // answer is.
  player.set_size(640, 480);
  int width = 0;
  int height = 0;
  if (resolution_size(display_settings().resolution_index, width, height)) {
    player.set_size(width, height);
  }
  // Set before the media load so that each progress call reaches the loading window.
  player.set_progress_callback(on_load_progress);
  load_media(mode, player);

  // Only when a test asks for frames by the environment.
  FrameCapture capture;
  if (capture.configure_from_environment()) capture.install(player);

  // The loading window ends only once media and capture are ready, and the cursor is hidden only
  // for the run itself.
  stop_loading_thread();
  hide_cursor();
  const int result = player.run();
  show_cursor();
  return result;
}

int play(StartupMode mode) {
  // Declining the dialog returns exit code 0 without starting the loading thread.
  if (!show_setup_dialog()) return 0;
  // Started before test_caps, so a box asked for during the test is shown by the loading thread.
  start_loading_thread();
  test_caps();
  return run_player(mode);
}

}  // namespace

int win_main(int argc, char** argv) {
  const StartupMode mode = parse_command_line(argc, argv);
  switch (mode) {
    case StartupMode::invalid:
      fatal_error("Invalid command-line parameters.", 1);
    case StartupMode::export_dlls:
    case StartupMode::export_media:
    case StartupMode::export_all:
      // When argc is 0, argv[0] is absent and the files go to the current folder.
      export_resources(mode, argc > 0 ? argv[0] : nullptr);
      return 0;
    default:
      return play(mode);
  }
}
