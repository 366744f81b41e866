#pragma once

#include "runtime/runtime_class_desc.h"

// The descriptor of the built-in Scene Effect: class type 1, CLASS_SCENE_EFFECT, family
// SUPERCLASS_EFFECT; create() makes a new SceneEffectC. No extensions, no required interfaces.
// It is one static object, built before main and destroyed at exit. Registries keep the
// pointer; nobody deletes it.
RuntimeClassDescC* get_scene_effect_desc();
