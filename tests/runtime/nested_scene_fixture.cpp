#include "nested_scene_fixture.h"

#include "runtime/class_registry.h"
#include "runtime/file_param.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_effect_desc.h"
#include "runtime/scene_import.h"
#include "runtime/scene_import_desc.h"
#include "runtime/scene_to_image_import_desc.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"

namespace nested_scene_test {

void make_visible(TimeSegmentC* segment, int from, int to) {
  segment->add_key(from);
  segment->add_key(to);
}

SceneImportC* make_scene_import(int width, int height, const ColorC& background) {
  auto* importer = new SceneImportC();
  importer->create_file(0);
  importer->get_scene()->set_size(width, height);
  *importer->get_scene()->get_colour() = background;
  return importer;
}

SceneEffectC* make_scene_effect(FileHandleC* file, const Vector2C& position,
                                const Vector2C& scale, int clear_layout) {
  auto* effect = new SceneEffectC();
  make_visible(effect->get_time_segment(), 0, 100000);
  effect->position()->set_val(0, position);
  effect->scale()->set_val(0, scale);
  effect->clear_layout()->set_val(0, clear_layout);
  effect->set_default_file(0, file);
  return effect;
}

LayerC* add_layer(SceneC& scene, EffectC* effect) {
  LayerC* layer = LayerC::create(&scene);
  make_visible(layer->get_time_segment(), 0, 100000);
  if (effect != nullptr) layer->add_effect(effect);
  scene.add_layer(layer);
  return layer;
}

void register_scene_classes(ClassRegistryC& registry) {
  registry.register_class(get_scene_import_desc());
  registry.register_class(get_scene_to_image_import_desc());
  registry.register_class(get_scene_effect_desc());
}

}  // namespace nested_scene_test
