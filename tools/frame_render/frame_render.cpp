// Draws frames of a document at exact ticks, as the player's loop draws them, and writes each
// as "<folder>/frame-<tick>.ppm": frames that do not depend on how fast the machine is, for
// comparing what two builds draw from the same document. The ticks are drawn in the order
// given, so effects that keep state between frames (trails, shared buffers) see the same
// history in every run.
//
//   sorvante_frame_render <document> <blur module> <folder> <tick>...

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/regular_file.h"
#include "player/builtin_classes.h"
#include "player/frame_capture.h"
#include "runtime/box2.h"
#include "runtime/device_context.h"
#include "runtime/graphics_device.h"
#include "runtime/player.h"
#include "runtime/plugin_dll.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "sorvante_frame_render: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return fail("usage: sorvante_frame_render <document> <blur module> <folder> <tick>...");
  ::setenv("SORVANTE_UNATTENDED", "window", 0);
  PluginDllC blur;  // outlives the player, which holds its objects
  PlayerC player;
  player.init(nullptr, false);
  register_builtin_classes(player);
  if (!blur.load(argv[2])) return fail("the blur module did not load");
  for (int i = 0; i < blur.get_classdesc_count(); ++i) player.register_class(blur.get_classdesc(i));
  std::vector<unsigned char> document;
  if (!platform::read_regular_file(argv[1], document) ||
      player.load_document_from_memory(document.data(), document.size()) != 0) {
    return fail("the document did not load");
  }
  SceneC* scene = player.get_scene();
  DocumentLinkC& link = player.get_document_link();
  link.set_scene(scene);
  link.set_file_list(player.get_file_list());
  link.set_device_context(player.get_device_context());
  auto* device = static_cast<GraphicsDeviceC*>(
      player.get_device_context()->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE));
  if (device == nullptr) return fail("the document holds no graphics device");
  const int width = scene->get_width();
  const int height = scene->get_height();
  const Box2C box(Vector2C(0, 0), Vector2C(static_cast<float>(width), static_cast<float>(height)));
  if (auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT))) {
    viewport->set_layout(box);
    viewport->set_frame(box);
  }
  if (!device->create_window(nullptr, nullptr, 123, GraphicsDeviceC::MODE_FRAMED, width, height,
                             32, &link)) {
    return fail("no OpenGL window (no X server?)");
  }
  TimeContextC time_context(scene->get_tempo(), scene->get_beat_division(),
                            scene->get_timing_word());
  player.initialize_document(1);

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
