// A million-triangle mesh drawn through the model effect, beside the bare glDrawElements of the
// same buffer objects in the same context: the difference is what the effect adds to a draw
// (its index check among it). Each draw ends with glFinish, so both figures hold the whole
// draw; the effect's work alone is measured as well.

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "platform/x11/x11_display.h"
#include "tests/platform/offscreen_context.h"

namespace {

using zel::Pointer;

// 1000 x 500 cells of two triangles over the view.
constexpr int32_t kColumns = 1000;
constexpr int32_t kRows = 500;
constexpr int32_t kTriangles = 2 * kColumns * kRows;

struct Scene {
  gl_test::OffscreenContext context;
  Pointer<zel::TriMesh> mesh;
  Pointer<zel::EffectModel> effect;
  bool ready = false;
};

Pointer<zel::TriMesh> MakeGrid() {
  const int32_t across = kColumns + 1;
  const int32_t vertex_count = across * (kRows + 1);
  auto* vertices = new zel::SmartVector3fDataContainer(vertex_count);
  std::vector<zel::Vector3f>& v = vertices->Elements();
  for (int32_t j = 0; j <= kRows; ++j) {
    for (int32_t i = 0; i <= kColumns; ++i) {
      v[static_cast<size_t>(j * across + i)] =
          zel::Vector3f(2.0f * i / kColumns - 1.0f, 2.0f * j / kRows - 1.0f, 0.0f);
    }
  }
  auto* indices = new zel::SmartIntDataContainer(3 * kTriangles);
  std::vector<int32_t>& t = indices->Elements();
  size_t k = 0;
  for (int32_t j = 0; j < kRows; ++j) {
    for (int32_t i = 0; i < kColumns; ++i) {
      const int32_t a = j * across + i, b = a + 1, c = a + across, d = c + 1;
      for (int32_t corner : {a, b, d, a, d, c}) t[k++] = corner;
    }
  }
  Pointer<zel::TriMesh> mesh =
      new zel::TriMesh(vertex_count, vertices, nullptr, nullptr, nullptr, kTriangles, indices,
                       nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // As an imported mesh is: both in buffer objects.
  for (zel::SmartDataContainer* c : {static_cast<zel::SmartDataContainer*>(vertices),
                                     static_cast<zel::SmartDataContainer*>(indices)}) {
    c->SetUsage(zel::SmartDataContainer::STATIC);
    c->CreateBuffer();
  }
  return mesh;
}

Scene& TheScene() {
  static Scene scene;
  static bool tried = false;
  if (tried) return scene;
  tried = true;
  if (platform::X11Display::get() == nullptr) return scene;
  if (!scene.context.make(64, 64, 0)) return scene;
  if (glewInit() != GLEW_OK || !zel::SmartDataContainer::HasBufferObjects()) return scene;
  glViewport(0, 0, 64, 64);
  // Both faces culled: the draw does all its index and vertex work, but no rasteriser time on a
  // million sub-pixel triangles drowns what the effect adds.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);
  scene.mesh = MakeGrid();
  scene.effect = new zel::EffectModel();
  scene.mesh->AttachEffectState(scene.effect.Get());
  // The vertex array as the renderer's mesh draw points it.
  zel::SmartVector3fDataContainer* vertices = scene.mesh->GetVertexContainer();
  glEnableClientState(GL_VERTEX_ARRAY);
  vertices->BindBuffer();
  glVertexPointer(3, GL_FLOAT, 0, vertices->GetArrayPointer());
  vertices->UnbindBuffer();
  scene.ready = scene.mesh->GetIndexContainer()->GetBufferId() != 0 &&
                vertices->GetBufferId() != 0;
  return scene;
}

// Each iteration draws once through the model effect and once by the bare call, each timed
// on its own, so that a changing load on the machine weighs on both alike: "effect_ms" and
// "bare_ms" are the mean times of the two draws, "ratio" the first over the second.
void BM_ModelEffectBesideBareDrawElements(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no X server or no buffer objects");
    return;
  }
  const GLuint indices = scene.mesh->GetIndexContainer()->GetBufferId();
  using Clock = std::chrono::steady_clock;
  double effect_seconds = 0.0, bare_seconds = 0.0;
  glFinish();
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    scene.effect->Draw();
    glFinish();
    const Clock::time_point middle = Clock::now();
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indices);
    glDrawElements(GL_TRIANGLES, 3 * kTriangles, GL_UNSIGNED_INT, nullptr);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    glFinish();
    const Clock::time_point end = Clock::now();
    effect_seconds += std::chrono::duration<double>(middle - start).count();
    bare_seconds += std::chrono::duration<double>(end - middle).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["effect_ms"] = 1000.0 * effect_seconds / n;
  state.counters["bare_ms"] = 1000.0 * bare_seconds / n;
  state.counters["ratio"] = bare_seconds > 0.0 ? effect_seconds / bare_seconds : 0.0;
  state.counters["triangles"] = kTriangles;
}
BENCHMARK(BM_ModelEffectBesideBareDrawElements)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The effect's own work before the draw call: what a draw adds on the CPU.
void BM_ModelEffectIndexCheck(benchmark::State& state) {
  Scene& scene = TheScene();
  if (!scene.ready) {
    state.SkipWithError("no X server or no buffer objects");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(zel::EffectModel::DrawableIndexCount(*scene.mesh));
  }
}
BENCHMARK(BM_ModelEffectIndexCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
