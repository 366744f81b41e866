// Draws frames of a document at exact ticks, as the player's loop draws them, and writes each
// as "<folder>/frame-<tick>.ppm": frames that do not depend on how fast the machine is, for
// comparing what two builds draw from the same document. The ticks are drawn in the order
// given, so effects that keep state between frames (trails, shared buffers) see the same
// history in every run.
//
//   sorvante_frame_render <document> <blur module> <folder> <tick>...

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/system/regular_file.h"
#include "player/frame_capture.h"
#include "runtime/player.h"
#include "runtime/plugin_dll.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "tools/frame_render/document_window.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "sorvante_frame_render: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: sorvante_frame_render <document> <blur module> <folder> <tick>...");
  ::setenv("SORVANTE_UNATTENDED", "window", 0);
  std::vector<unsigned char> document;
  if (!platform::read_regular_file(argv[1], document)) return fail("the document cannot be read");
  PluginDllC blur;  // outlives the player, which holds its objects
  PlayerC player;
  const char* error = nullptr;
  GraphicsDeviceC* device =
      open_document_window(player, blur, argv[2], document.data(), document.size(), error);
  if (device == nullptr) return fail(error);
  SceneC* scene = player.get_scene();
  TimeContextC time_context(scene->get_tempo(), scene->get_beat_division(),
                            scene->get_timing_word());

  FrameCapture capture;
  capture.install(player);
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    const long tick = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || tick < 0 || tick > 0x7fffffffL) return fail("bad tick");
    if (!capture.configure(argv[i], argv[3])) return fail(capture.problem().c_str());
    player.draw_frame(*device, static_cast<int32_t>(tick), time_context);
    if (!capture.pending().empty()) return fail("a frame could not be written");
  }
  return 0;
}
