// The share of the show's 3D frames that goes to weighing what they draw: frames of the sparks
// and machine stretches drawn as the player draws them, with the frame open, and the time
// spent inside the weigher's entry points counted on the side. The program is linked with each
// entry point wrapped (see the CMake lines), so that every call from the draws goes through a
// wrapper here that reads the time-stamp counter before and after it; the counter's own cost,
// measured at start, is taken off. "weighing_share" is that time over the process's CPU time
// of the frame, the rasteriser threads included; "weighings" is the calls a frame makes and
// "primitives" what the frame took of its budget. Needs an X server.

#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <ctime>

#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/graphics_device.h"
#include "runtime/vector2.h"
#include "tests/show/loaded_show.h"

namespace weighing_clock {

int g_depth = 0;
uint64_t g_ticks = 0;
uint64_t g_calls = 0;

// Times the outermost weighing call it is made in.
struct TimedT {
  uint64_t start = 0;
  TimedT() {
    if (g_depth++ == 0) start = __rdtsc();
  }
  ~TimedT() {
    if (--g_depth == 0) {
      g_ticks += __rdtsc() - start;
      ++g_calls;
    }
  }
};

}  // namespace weighing_clock

// Each wrapped entry point: `sym` is its symbol, the parameters those of the call as the
// machine makes it (the object first for a member).
#define SORVANTE_WRAP(ret, sym, params, args)                 \
  ret real_##sym params __asm__("__real_" #sym);              \
  ret wrap_##sym params __asm__("__wrap_" #sym);              \
  ret wrap_##sym params {                                     \
    const weighing_clock::TimedT timed;                       \
    return real_##sym args;                                   \
  }

using Corners = const float (*)[3];
SORVANTE_WRAP(FillWeigherC, _ZN12FillWeigherC7currentEv, (), ())
SORVANTE_WRAP(int64_t, _ZN12FillWeigherC5clearEv, (), ())
SORVANTE_WRAP(double, _ZN12FillWeigherC16get_clear_pixelsEv, (), ())
SORVANTE_WRAP(double, _ZN12FillWeigherC20get_rectangle_pixelsEiiiiiiii,
              (int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
               int32_t h),
              (a, b, c, d, e, f, g, h))
SORVANTE_WRAP(int64_t, _ZN12FillWeigherC10plain_fillEdl, (double p, int64_t l), (p, l))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC4fillEdl, (const void* w, double p, int64_t l),
              (w, p, l))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC4faceEPA3_Kfi, (const void* w, Corners c, int32_t n),
              (w, c, n))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC4quadEPA3_Kf, (const void* w, Corners c), (w, c))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC4quadEPK8Vector2C, (const void* w, const Vector2C* c),
              (w, c))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC5pointEPKf, (const void* w, const float* p), (w, p))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC5pointERK8Vector2C, (const void* w, const Vector2C& p),
              (w, p))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC7segmentEPKfS1_,
              (const void* w, const float* a, const float* b), (w, a, b))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC7segmentERK8Vector2CS2_,
              (const void* w, const Vector2C& a, const Vector2C& b), (w, a, b))
SORVANTE_WRAP(int64_t, _ZNK12FillWeigherC10whole_viewEv, (const void* w), (w))
SORVANTE_WRAP(bool, _ZNK12FillWeigherC19weighs_least_withinEPKfS1_,
              (const void* w, const float* l, const float* h), (w, l, h))
SORVANTE_WRAP(void, _ZN8FillRunCC1Ev, (void* r), (r))
SORVANTE_WRAP(bool, _ZN8FillRunC4fitsEl, (void* r, int64_t weight), (r, weight))
SORVANTE_WRAP(bool, _ZN8FillRunC10fits_aloneEl, (int64_t weight), (weight))
SORVANTE_WRAP(bool, _ZN8FillRunC4faceEPA3_Kfi, (void* r, Corners c, int32_t n), (r, c, n))
SORVANTE_WRAP(bool, _ZN8FillRunC4quadEPA3_Kf, (void* r, Corners c), (r, c))
SORVANTE_WRAP(bool, _ZN8FillRunC4quadEPK8Vector2C, (void* r, const Vector2C* c), (r, c))
SORVANTE_WRAP(bool, _ZN8FillRunC5pointEPKf, (void* r, const float* p), (r, p))
SORVANTE_WRAP(bool, _ZN8FillRunC5pointERK8Vector2C, (void* r, const Vector2C& p), (r, p))
SORVANTE_WRAP(bool, _ZN8FillRunC7segmentEPKfS1_, (void* r, const float* a, const float* b),
              (r, a, b))
SORVANTE_WRAP(bool, _ZN8FillRunC7segmentERK8Vector2CS2_,
              (void* r, const Vector2C& a, const Vector2C& b), (r, a, b))

namespace {

double process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// What one timed call with nothing in it reads, in counter ticks.
double empty_call_ticks() {
  constexpr int kCalls = 1 << 20;
  const uint64_t ticks = weighing_clock::g_ticks;
  for (int i = 0; i < kCalls; ++i) {
    const weighing_clock::TimedT timed;
    benchmark::ClobberMemory();
  }
  const double empty = static_cast<double>(weighing_clock::g_ticks - ticks) / kCalls;
  weighing_clock::g_ticks = ticks;
  weighing_clock::g_calls -= kCalls;
  return empty;
}

void BM_ShowFrameWeighing(benchmark::State& state, double beat) {
  const int32_t tick = warmed_frame(state, beat);
  if (tick < 0) return;
  LoadedShow& show = loaded_show();
  const int64_t primitives = FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES);
  const double empty = empty_call_ticks();

  const uint64_t ticks_before = weighing_clock::g_ticks;
  const uint64_t calls_before = weighing_clock::g_calls;
  const double cpu_before = process_cpu_ns();
  const auto wall_before = std::chrono::steady_clock::now();
  const uint64_t stamp_before = __rdtsc();
  for (auto _ : state) {
    show.player->draw_frame(*show.device, tick, *show.time_context);
    glFinish();
  }
  const uint64_t stamps = __rdtsc() - stamp_before;
  const double wall_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - wall_before)
          .count();
  const double cpu_ns = process_cpu_ns() - cpu_before;
  const auto calls = static_cast<double>(weighing_clock::g_calls - calls_before);
  const double ticks =
      static_cast<double>(weighing_clock::g_ticks - ticks_before) - calls * empty;
  const double weighing_ns = ticks * wall_ns / static_cast<double>(stamps);
  const auto frames = static_cast<double>(state.iterations());
  state.counters["weighing_share"] = weighing_ns / cpu_ns;
  state.counters["weighing_us"] = weighing_ns / frames / 1e3;
  state.counters["weighings"] = calls / frames;
  state.counters["primitives"] = static_cast<double>(primitives);
}

BENCHMARK_CAPTURE(BM_ShowFrameWeighing, sparks_4, 4.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK_CAPTURE(BM_ShowFrameWeighing, machine_70, 70.0)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace
