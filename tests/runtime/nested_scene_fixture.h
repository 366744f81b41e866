#pragma once

// Builders for the nested-scene tests: Scene importers with a size and background, Scene
// Effects placed in layers, and a registry that knows the built-in scene classes.

#include "runtime/color.h"
#include "runtime/vector2.h"

class ClassRegistryC;
class EffectC;
class FileHandleC;
class LayerC;
class SceneC;
class SceneEffectC;
class SceneImportC;
class TimeSegmentC;

namespace nested_scene_test {

// Visible from from (inclusive) to to (exclusive).
void make_visible(TimeSegmentC* segment, int from, int to);

// A Scene importer whose nested scene has that size and background colour.
SceneImportC* make_scene_import(int width, int height, const ColorC& background);

// A Scene Effect showing file at position and scale, with "Clear Layout" set as given. Its
// own time segment is visible from 0 to 100000 unless the caller changes it.
SceneEffectC* make_scene_effect(FileHandleC* file, const Vector2C& position,
                                const Vector2C& scale, int clear_layout = 1);

// Appends a layer visible from 0 to 100000 holding the effect (taken over).
LayerC* add_layer(SceneC& scene, EffectC* effect);

// Registers the Scene importer, the Scene to Image importer and the Scene Effect, in the
// player's order.
void register_scene_classes(ClassRegistryC& registry);

}  // namespace nested_scene_test
