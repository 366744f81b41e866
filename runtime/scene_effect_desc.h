#pragma once

#include "runtime/class_desc.h"

// The descriptor of the built-in Scene Effect: class type 1, CLASS_SCENE_EFFECT, family SUPERCLASS_EFFECT;
// create() makes a new SceneEffectC. No extensions, no required interfaces.
class SceneEffectDescC : public PluginClass::ClassDescC {
 public:
  ~SceneEffectDescC() override = default;
  CoreObjectC* create() override;
  int get_class_type() const override;
  ClassIdC get_class_id() const override;
  SuperClassIdC get_super_class_id() const override;
  const char* get_name() const override;
  const char* get_long_name() const override;
  const char* get_author() const override;
  const char* get_copyright() const override;
  const char* get_web_url() const override;
  const char* get_help_url() const override;
  int get_extension_count() const override;
  const char* get_extension(int i) const override;
  int get_required_interface_count() const override;
  const ClassIdC* get_required_interface(int i) const override;
};

// The one static descriptor object, built before main and destroyed at exit. Registries keep
// the pointer; nobody deletes it.
SceneEffectDescC* get_scene_effect_desc();
