// The metaballs' first update, which allocates and lays out the grid (the machine scene's
// blob: arrays for the default 64^3 cells, laid out at 28^3), beside the work of every frame
// after it on the same grid (the field of one ball computed on every laid-out point). The
// first update is timed once, as the first grid of the process, the way the player meets it:
// memory the process has not used before, which a repeated run would find already mapped.

#include <benchmark/benchmark.h>

#include "engine/effects/effect_metaballs.h"
#include "engine/foundation/pointer.h"

using namespace zel;

namespace {

Pointer<EffectMetaballs> machine_blob() {
  Pointer<EffectMetaballs> blob(new EffectMetaballs());
  for (int axis = 0; axis < 3; ++axis) {
    blob->GridSize[axis] = 3.6f;
    blob->Resolution[axis] = 28;
  }
  blob->Balls[0].Active = 1;
  blob->Balls[0].Radius = 0.9f;
  return blob;
}

void BM_MetaballsFirstUpdate(benchmark::State& state) {
  for (auto _ : state) {
    Pointer<EffectMetaballs> blob = machine_blob();
    blob->Update(0.0f);
    benchmark::DoNotOptimize(blob->IsGridValid());
  }
}
BENCHMARK(BM_MetaballsFirstUpdate)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MetaballsFrameField(benchmark::State& state) {
  Pointer<EffectMetaballs> blob = machine_blob();
  blob->Update(0.0f);
  for (auto _ : state) {
    blob->ComputeField();
    benchmark::DoNotOptimize(blob->GetGrid().PointAt(0).Value);
  }
}
BENCHMARK(BM_MetaballsFrameField)->Unit(benchmark::kMillisecond);

}  // namespace
