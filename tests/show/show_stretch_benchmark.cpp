// Frames of the embedded show drawn as the player draws them, in its 800 x 600 window: the
// tile and blur stretch (beats 84 to 96) beside frames of the four 3D scenes, the reference
// it should cost no more than. The time is the process's CPU time, so the driver's rasteriser
// threads count; "fragments" is how many fragments the frame filled, as the driver counts
// them. Needs an X server.

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "runtime/graphics_device.h"
#include "tests/show/loaded_show.h"

namespace {

// One frame of the show at the beat, drawn and shown as the player's loop does it.
void BM_ShowFrame(benchmark::State& state, double beat) {
  const int32_t tick = warmed_frame(state, beat);
  if (tick < 0) return;
  LoadedShow& show = loaded_show();
  GLuint queries[1] = {0};
  glGenQueries(1, queries);
  glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[0]);
  show.player->draw_frame(*show.device, tick, *show.time_context);
  glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
  GLuint64 fragments = 0;
  glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &fragments);
  glDeleteQueries(1, queries);

  for (auto _ : state) {
    show.player->draw_frame(*show.device, tick, *show.time_context);
    glFinish();
  }
  state.counters["fragments"] = static_cast<double>(fragments);
}

// The tile and blur stretch: the pulse's blur is widest on the odd beats.
BENCHMARK_CAPTURE(BM_ShowFrame, grid_85, 85.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, grid_87_5, 87.5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, grid_89, 89.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, grid_93, 93.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, grid_95, 95.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// The references: the four 3D scenes.
BENCHMARK_CAPTURE(BM_ShowFrame, sparks_4, 4.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, garden_44, 44.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, machine_70, 70.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrame, puppet_100, 100.0)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
