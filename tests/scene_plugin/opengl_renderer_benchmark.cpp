// The renderer's frame of 10,000 small meshes under 100 nodes against a bare glDrawElements
// loop over the same arrays, in the same off-screen context; the ratio of the two is the
// renderer's cost. Each is timed on its own, then both in turns in one benchmark, whose ratio
// holds best on a busy machine. Needs an X server (run under xvfb-run).

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/foundation/pointer.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/platform/offscreen_context.h"
#include "tests/scene_plugin/mesh_field_fixture.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kNodes = 100;
constexpr int kMeshesPerNode = 100;
constexpr int kWarmUpFrames = 30;

struct Scene {
  gl_test::OffscreenContext context;
  zel::Pointer<zel::VantOGLRenderer> renderer;
  scene_plugin_test::MeshField field;
  bool ready = false;
};

// One context and one field for all the benchmarks; null without an X server.
Scene* SharedScene() {
  static Scene* scene = [] {
    auto* s = new Scene();
    if (platform::X11Display::get() == nullptr) return s;
    if (!s->context.make(kWidth, kHeight, 8)) return s;
    if (glewInit() != GLEW_OK) return s;
    glViewport(0, 0, kWidth, kHeight);
    s->renderer = new zel::VantOGLRenderer(kWidth, kHeight);
    s->renderer->ProbeExtensions();
    s->field = scene_plugin_test::MakeMeshField(kNodes, kMeshesPerNode);
    // The driver's allocations take some frames to settle (page faults fall away): whichever
    // benchmark ran first would pay for them.
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
      scene_plugin_test::DrawFieldFrame(*s->renderer, s->field);
      scene_plugin_test::DrawFieldBare(s->field);
      glFinish();
    }
    s->ready = true;
    return s;
  }();
  return scene->ready ? scene : nullptr;
}

void BM_BareDrawElementsLoop(benchmark::State& state) {
  Scene* scene = SharedScene();
  if (scene == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  // The arrays and states the renderer leaves after its own frame.
  scene_plugin_test::DrawFieldFrame(*scene->renderer, scene->field);
  glFinish();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  for (auto _ : state) {
    scene_plugin_test::DrawFieldBare(scene->field);
    glFinish();
  }
  state.counters["meshes"] = static_cast<double>(scene->field.meshes.size());
}
// On a shared machine the fastest run is the one least disturbed.
double Fastest(const std::vector<double>& runs) {
  return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
}

BENCHMARK(BM_BareDrawElementsLoop)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Fastest);

void BM_RendererFrame(benchmark::State& state) {
  Scene* scene = SharedScene();
  if (scene == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  for (auto _ : state) {
    scene_plugin_test::DrawFieldFrame(*scene->renderer, scene->field);
    glFinish();
  }
  state.counters["meshes"] = static_cast<double>(scene->field.meshes.size());
}
BENCHMARK(BM_RendererFrame)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// Both draws in every iteration, in turns, so that a busy machine slows both alike: the
// counters are their times a frame (wall clock, and this thread's processor time) and the
// renderer's over the bare loop's.
void BM_RendererAgainstBareLoop(benchmark::State& state) {
  Scene* scene = SharedScene();
  if (scene == nullptr) {
    state.SkipWithError("no X server");
    return;
  }
  using Clock = std::chrono::steady_clock;
  auto thread_seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
  };
  double wall[2] = {0.0, 0.0};
  double processor[2] = {0.0, 0.0};
  auto measure = [&](int which) {
    const Clock::time_point start = Clock::now();
    const double start_processor = thread_seconds();
    if (which == 0) {
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_NORMAL_ARRAY);
      scene_plugin_test::DrawFieldBare(scene->field);
    } else {
      scene_plugin_test::DrawFieldFrame(*scene->renderer, scene->field);
    }
    glFinish();
    wall[which] += std::chrono::duration<double>(Clock::now() - start).count();
    processor[which] += thread_seconds() - start_processor;
  };
  int turn = 0;
  for (auto _ : state) {
    measure(turn);
    measure(1 - turn);
    turn = 1 - turn;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["bare_ms"] = 1e3 * wall[0] / frames;
  state.counters["renderer_ms"] = 1e3 * wall[1] / frames;
  state.counters["ratio"] = wall[1] / wall[0];
  state.counters["bare_cpu_ms"] = 1e3 * processor[0] / frames;
  state.counters["renderer_cpu_ms"] = 1e3 * processor[1] / frames;
  state.counters["cpu_ratio"] = processor[1] / processor[0];
}
BENCHMARK(BM_RendererAgainstBareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
