#include "runtime/nested_scene_frame.h"

#include <cstdint>

#include "runtime/effect.h"
#include "runtime/layer.h"
#include "runtime/frame_budget.h"
#include "runtime/scene.h"
#include "runtime/time_segment.h"

namespace {

// Drawing happens on the main thread only.
int g_depth = 0;

// Ticks are 32-bit; a sum that leaves the range keeps the low 32 bits, as the player's own
// tick does, without the undefined signed overflow.
int wrap_ticks(int64_t ticks) { return static_cast<int>(static_cast<uint32_t>(ticks)); }

}  // namespace

NestedSceneFrameC::NestedSceneFrameC(bool& busy) {
  if (busy || g_depth >= MAX_DEPTH) return;
  if (!FrameBudgetC::take_all(FrameBudgetC::NESTED_SCENES, 1)) return;
  busy = true;
  m_busy = &busy;
  ++g_depth;
}

NestedSceneFrameC::~NestedSceneFrameC() {
  if (m_busy == nullptr) return;
  *m_busy = false;
  --g_depth;
}

int NestedSceneFrameC::get_depth() { return g_depth; }

void NestedSceneFrameC::draw_layers(SceneC* scene, int time, DeviceContextC* device_context,
                                    TimeContextC* time_context) {
  if (scene == nullptr) return;
  for (int l = scene->get_layer_count() - 1; l >= 0; --l) {
    LayerC* layer = scene->get_layer(l);
    if (layer == nullptr) continue;
    TimeSegmentC* layer_segment = layer->get_time_segment();
    if (layer_segment == nullptr || !layer_segment->is_visible(time)) continue;
    const int layer_time = wrap_ticks(static_cast<int64_t>(time) - layer_segment->get_offset());
    for (int e = layer->get_effect_count() - 1; e >= 0; --e) {
      EffectC* effect = layer->get_effect(e);
      if (effect == nullptr) continue;
      TimeSegmentC* segment = effect->get_time_segment();
      if (segment == nullptr || !segment->is_visible(layer_time)) continue;
      effect->do_frame(wrap_ticks(static_cast<int64_t>(layer_time) - segment->get_offset()),
                       device_context, time_context);
    }
  }
}
