// Loading a large composition from memory and evaluating all its parameters at a tick.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/class_registry.h"
#include "runtime/color_param.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/param_list_group.h"
#include "runtime/scene.h"
#include "runtime/text_param.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"
#include "runtime/vector3_param.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::TestEffectC;

namespace {

constexpr int LAYERS = 100;
constexpr int EFFECTS_PER_LAYER = 100;
constexpr int EFFECTS = LAYERS * EFFECTS_PER_LAYER;
constexpr int FILES = 16;

// 10,000 effects; every one animates position, scale, alpha, tint, axis and mode with
// eight keys each and switches between two image files.
void build(SceneC& scene, FileListC& files) {
  for (int f = 0; f < FILES; ++f) {
    files.add_file(new composition_test::TestImageImportableC(("img" + std::to_string(f) + ".png").c_str()), 0);
  }
  for (int l = 0; l < LAYERS; ++l) {
    LayerC* layer = LayerC::create(&scene);
    layer->get_time_segment()->add_key(0);
    layer->get_time_segment()->add_key(20000);
    for (int e = 0; e < EFFECTS_PER_LAYER; ++e) {
      auto* effect = new TestEffectC();
      effect->set_name("effect");
      effect->get_time_segment()->add_key(0);
      effect->get_time_segment()->add_key(20000);
      for (ParamC* param : {static_cast<ParamC*>(effect->position()), static_cast<ParamC*>(effect->scale()),
                            static_cast<ParamC*>(effect->alpha()), static_cast<ParamC*>(effect->tint()),
                            static_cast<ParamC*>(effect->axis()), static_cast<ParamC*>(effect->mode()),
                            static_cast<ParamC*>(effect->image())}) {
        param->add_flags(PARAM_ANIMATED);
      }
      for (int k = 0; k < 8; ++k) {
        const int t = k * 2048 + e;
        const float v = static_cast<float>((k * 7 + e) % 11) / 11.0f;
        effect->position()->set_val(t, Vector2C(v * 640, v * 480));
        effect->scale()->set_val(t, Vector2C(1 + v, 1 - v));
        effect->alpha()->set_val(t, v);
        effect->tint()->set_val(t, ColorC(v, 1 - v, v, 1));
        effect->axis()->set_val(t, Vector3C(v, -v, 0.5f));
        effect->mode()->set_val(t, k % 4);
      }
      effect->image()->set_file(0, files.get_file(e % FILES));
      effect->image()->set_file(8192, files.get_file((e + 1) % FILES));
      layer->add_effect(effect);
    }
    scene.add_layer(layer);
  }
}

const std::vector<uint8_t>& document() {
  static const std::vector<uint8_t> bytes = [] {
    SceneC scene;
    FileListC files;
    build(scene, files);
    return composition_test::save_document(scene, files);
  }();
  return bytes;
}

ClassRegistryC& registry() {
  static ClassRegistryC* instance = [] {
    auto* r = new ClassRegistryC();
    composition_test::register_test_classes(*r);
    return r;
  }();
  return *instance;
}

// The allocator defers part of a free: the small blocks a released document leaves are
// merged at the next large allocation, which would be the next timed load's first. One large
// allocation while the timer is paused finishes that work where the free itself is untimed.
void settle_allocator() {
  void* large = std::malloc(64 * 1024);
  benchmark::DoNotOptimize(large);
  std::free(large);
}

// The load alone: freeing the loaded document happens with the timer paused.
void BM_LoadComposition(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = document();
  for (auto _ : state) {
    auto* scene = new SceneC();
    auto* files = new FileListC();
    auto result = composition_test::load_document(bytes, *scene, *files, registry());
    const bool loaded = result.errors.empty() && scene->get_layer_count() == LAYERS;
    benchmark::DoNotOptimize(scene->get_layer(0));
    state.PauseTiming();
    scene->release();
    files->release();
    settle_allocator();
    state.ResumeTiming();
    if (!loaded) {
      state.SkipWithError("load failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["effects/s"] =
      benchmark::Counter(static_cast<double>(EFFECTS), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["document_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadComposition)->Unit(benchmark::kMillisecond);

// The same bytes copied with memcpy: the rate the load is measured against in the same run.
// Each copy pauses the timer as the load does, so both carry the same pause cost.
void BM_MemcpyDocument(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = document();
  std::vector<uint8_t> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    state.PauseTiming();
    settle_allocator();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_MemcpyDocument)->Unit(benchmark::kMillisecond);

// Every parameter of every visible effect read at one tick, as a frame does.
void BM_EvaluateAllParameters(benchmark::State& state) {
  SceneC scene;
  FileListC files;
  composition_test::load_document(document(), scene, files, registry());
  int tick = 0;
  int params = 0;
  for (auto _ : state) {
    tick = (tick + 37) % 20000;
    params = 0;
    float sum = 0.0f;
    for (int l = 0; l < scene.get_layer_count(); ++l) {
      LayerC* layer = scene.get_layer(l);
      if (!layer->get_time_segment()->is_visible(tick)) continue;
      for (int e = 0; e < layer->get_effect_count(); ++e) {
        EffectC* effect = layer->get_effect(e);
        if (!effect->get_time_segment()->is_visible(tick)) continue;
        for (int g = 0; g < effect->get_param_group_count(); ++g) {
          ParamGroupC* group = effect->get_param_group(g);
          for (int p = 0; p < group->get_parameter_count(); ++p) {
            ParamC* param = group->get_parameter(p);
            ++params;
            switch (param->get_type()) {
              case PARAM_TYPE_INT: { int v; static_cast<IntParamC*>(param)->get_val(tick, v); sum += v; break; }
              case PARAM_TYPE_FLOAT: { float v; static_cast<FloatParamC*>(param)->get_val(tick, v); sum += v; break; }
              case PARAM_TYPE_VECTOR2: { Vector2C v; static_cast<Vector2ParamC*>(param)->get_val(tick, v); sum += v.x; break; }
              case PARAM_TYPE_VECTOR3: { Vector3C v; static_cast<Vector3ParamC*>(param)->get_val(tick, v); sum += v.z; break; }
              case PARAM_TYPE_COLOR: { ColorC v; static_cast<ColorParamC*>(param)->get_val(tick, v); sum += v.g; break; }
              case PARAM_TYPE_TEXT: { sum += static_cast<TextParamC*>(param)->get_val(tick, nullptr, 0)[0]; break; }
              case PARAM_TYPE_FILE: {
                FileHandleC* handle = nullptr;
                int local = 0;
                static_cast<FileParamC*>(param)->get_file(tick, handle, local);
                sum += static_cast<float>(local);
                break;
              }
              default: break;
            }
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["params/frame"] = params;
  state.counters["params/s"] = benchmark::Counter(static_cast<double>(params), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EvaluateAllParameters)->Unit(benchmark::kMillisecond);

}  // namespace
