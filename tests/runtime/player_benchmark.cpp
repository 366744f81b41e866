// The player's per-frame cost with 1,000 visible layers of effects that draw nothing: the walk
// itself on a device that does nothing, and the same frame on the OpenGL device driver (with
// the driver's cost alone, an empty scene, beside it). Needs an X server for the OpenGL cases.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/x11/x11_events.h"
#include "player_fixture.h"
#include "runtime/box2.h"
#include "runtime/device_context.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/time_context.h"
#include "runtime/viewport.h"

using namespace player_test;

namespace {

constexpr int kLayers = 1000;

// A graphics device whose every operation does nothing: what is left is the player's own work.
class NullDeviceC : public GraphicsDeviceC {
 public:
  CoreObjectC* create() override { return new NullDeviceC(); }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_GRAPHICS_DEVICE; }
  ClassIdC get_class_id() override { return ClassIdC(0x7E570012, 0x10); }
  const char* get_name() override { return "Null Device"; }
  int save(ChunkWriterC*) override { return IO_OK; }
  int load(ChunkReaderC*) override { return IO_OK; }
  bool create_window(void*, platform::X11Window*, int, int, int, int, int, DocumentLinkC*) override {
    return true;
  }
  void destroy() override {}
  void flush() override {}
  void activate() override {}
  platform::X11Window* get_window() override { return nullptr; }
  bool show_info_dialog() override { return false; }
  bool set_fullscreen(int, int, int) override { return false; }
  bool set_windowed() override { return false; }
  void clear(int, const ColorC&, float, int) override {}
  void begin_frame() override {}
  void end_frame() override {}
  void begin_effects() override {}
  void end_effects() override {}
  void resize(int, int, int, int) override {}
  GraphicsBufferC* create_buffer() override { return nullptr; }
  GraphicsBufferC* set_render_target(GraphicsBufferC*) override { return nullptr; }
};

// A player holding a 640 x 480 scene of `layers` layers, each with one visible probe, and the
// OpenGL device from the document.
std::unique_ptr<PlayerC> make_player(int layers) {
  setenv("SORVANTE_UNATTENDED", "window", 1);
  ProbeEffectC::s_record = false;
  ProbeEffectC::s_hook = nullptr;
  std::vector<LayerPlan> plans(static_cast<size_t>(layers), LayerPlan{0, 1 << 30, 0, {1}});
  std::unique_ptr<SceneC> scene(make_scene(640, 480, 1 << 30, ColorC(0, 0, 0, 1), plans));
  const auto document =
      DocumentBuilder().scene(*scene).device(CLASS_OPENGL_DEVICE, "OpenGL Device Driver").bytes();
  auto player = std::make_unique<PlayerC>();
  player->register_class(get_opengl_device_desc());
  player->register_class(probe_effect_desc());
  player->init(nullptr, false);
  if (player->load_document_from_memory(document.data(), document.size()) != IO_OK) return nullptr;
  return player;
}

// The walk over the layers and effects, with the clock read and the tick computed, as one
// loop iteration does it, on a device that does nothing.
void BM_PlayerFrameWalk(benchmark::State& state) {
  auto player = make_player(kLayers);
  if (!player) {
    state.SkipWithError("document did not load");
    return;
  }
  NullDeviceC device;
  TimeContextC time_context(120, 4, 2);
  player->start_clock();
  for (auto _ : state) {
    const int32_t tick = ticks_from_milliseconds(player->get_clock(), time_context.get_ticks_per_second());
    player->draw_frame(device, tick, time_context);
  }
  state.counters["layers"] = kLayers;
}
BENCHMARK(BM_PlayerFrameWalk)->Unit(benchmark::kMicrosecond);

// One loop iteration on the OpenGL device driver's window: message check, clock, frame
// (activate, clear, state push and pop, the walk, swap).
void opengl_frame(benchmark::State& state, int layers) {
  auto player = make_player(layers);
  if (!player) {
    state.SkipWithError("document did not load");
    return;
  }
  auto* device = static_cast<OpenGLDeviceC*>(
      player->get_device_context()->get_device(CLASS_OPENGL_DEVICE));
  const Box2C box(Vector2C(0, 0), Vector2C(640, 480));
  auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
  viewport->set_layout(box);
  viewport->set_frame(box);
  if (!device->create_window(nullptr, nullptr, 123, GraphicsDeviceC::MODE_FRAMED, 640, 480, 0,
                             &player->get_document_link())) {
    state.SkipWithError("no OpenGL window (no X server?)");
    return;
  }
  TimeContextC time_context(120, 4, 2);
  player->start_clock();
  platform::WindowMessage message;
  for (auto _ : state) {
    while (platform::peek_message(message, device->get_window())) platform::dispatch_message(message);
    const int32_t tick = ticks_from_milliseconds(player->get_clock(), time_context.get_ticks_per_second());
    player->draw_frame(*device, tick, time_context);
  }
  state.counters["layers"] = layers;
}

void BM_PlayerFrameOpenGL(benchmark::State& state) { opengl_frame(state, kLayers); }
BENCHMARK(BM_PlayerFrameOpenGL)->Unit(benchmark::kMicrosecond);

// The driver's own share: the same frame with no layers.
void BM_PlayerFrameOpenGLEmpty(benchmark::State& state) { opengl_frame(state, 0); }
BENCHMARK(BM_PlayerFrameOpenGLEmpty)->Unit(benchmark::kMicrosecond);

}  // namespace
