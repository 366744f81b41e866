/*
 * Provides one static descriptor for the Scene Effect, whose factory builds a default
 * SceneEffectC.
 */
#include "runtime/scene_effect_desc.h"

#include "runtime/scene_effect.h"

namespace {

CoreObjectC* create_object() { return new SceneEffectC(); }

RuntimeClassDescC g_desc(RuntimeClassInfo{
    create_object, CLASS_TYPE_EFFECT, CLASS_SCENE_EFFECT, SUPERCLASS_EFFECT,
    "Scene Effect", "int://SceneEffect.html"});

}  // namespace

RuntimeClassDescC* get_scene_effect_desc() { return &g_desc; }
