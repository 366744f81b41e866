#include "runtime/nested_scene_frame.h"

#include <cstdint>

#include "platform/debug_sink.h"
#include "runtime/effect.h"
#include "runtime/layer.h"
#include "runtime/player_frame.h"
#include "runtime/scene.h"
#include "runtime/time_segment.h"

namespace {

// Drawing happens on the main thread only.
int g_depth = 0;
// The passes of the frame they were counted in (0: outside playback), and whether the debug
// line about their limit was written.
int g_passes = 0;
uint64_t g_passes_frame = 0;
bool g_said = false;

// Starts the count of passes afresh for a new frame of playback, or outside playback for a new
// outermost pass.
void count_passes_by_frame() {
  const uint64_t frame = PlayerFrameC::get_current();
  if (frame != 0) {
    if (frame == g_passes_frame) return;
  } else if (g_depth > 0) {
    return;
  }
  g_passes_frame = frame;
  g_passes = 0;
}

// Ticks are 32-bit; a sum that leaves the range keeps the low 32 bits, as the player's own
// tick does, without the undefined signed overflow.
int wrap_ticks(int64_t ticks) { return static_cast<int>(static_cast<uint32_t>(ticks)); }

}  // namespace

NestedSceneFrameC::NestedSceneFrameC(bool& busy) {
  if (busy || g_depth >= MAX_DEPTH) return;
  count_passes_by_frame();
  if (g_passes >= MAX_PASSES) {
    if (!g_said) {
      g_said = true;
      platform::debug_printf(
          "Nested scenes: the frame's %d nested scene draws are used up, further nested scenes "
          "draw nothing\n",
          MAX_PASSES);
    }
    return;
  }
  busy = true;
  m_busy = &busy;
  ++g_depth;
  ++g_passes;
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
