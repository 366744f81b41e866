#pragma once

#include <cstdint>

class DeviceContextC;
class SceneC;
class TimeContextC;

// The layer walk of a frame, the player's and every nested scene's: the scene's layers from
// last to first whose time segment is visible at tick, and in each its visible effects from
// last to first, each drawn at its own local time (tick less the layer's offset, less the
// effect's). Last to first, so the first layer and the first effect of a layer end up on
// top. Nothing for a null scene.
void draw_layers(SceneC* scene, int32_t tick, DeviceContextC* device_context,
                 TimeContextC* time_context);
