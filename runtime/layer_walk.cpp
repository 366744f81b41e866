/*
 * Draws one frame of a scene by visiting the layers and effects whose time segments are visible
 * and calling do_frame on each effect at a time made local in two steps.
 */
#include "runtime/layer_walk.h"

#include "runtime/effect.h"
#include "runtime/layer.h"
#include "runtime/scene.h"
#include "runtime/tick_wrap.h"
#include "runtime/time_segment.h"

void draw_layers(SceneC* scene, int32_t tick, DeviceContextC* device_context,
                 TimeContextC* time_context) {
  if (scene == nullptr) return;
  for (int l = scene->get_layer_count() - 1; l >= 0; --l) {
    LayerC* layer = scene->get_layer(l);
    if (layer == nullptr) continue;
    TimeSegmentC* layer_segment = layer->get_time_segment();
    if (layer_segment == nullptr || !layer_segment->is_visible(tick)) continue;
    // Effect segments are tested against this layer-local time, not against the scene tick.
    const int32_t layer_time = tick_difference(tick, layer_segment->get_offset());
    for (int e = layer->get_effect_count() - 1; e >= 0; --e) {
      EffectC* effect = layer->get_effect(e);
      if (effect == nullptr) continue;
      TimeSegmentC* effect_segment = effect->get_time_segment();
      if (effect_segment == nullptr || !effect_segment->is_visible(layer_time)) continue;
      // For example, with a tick of 500, a layer offset of 100 and an effect offset of 50, the
      // effect draws at 350.
      effect->do_frame(tick_difference(layer_time, effect_segment->get_offset()),
                       device_context, time_context);
    }
  }
}
