#include "runtime/scene_effect_desc.h"

#include "runtime/opengl_device_desc.h"
#include "runtime/scene_effect.h"

namespace {

SceneEffectDescC g_desc;

}  // namespace

SceneEffectDescC* get_scene_effect_desc() { return &g_desc; }

CoreObjectC* SceneEffectDescC::create() { return new SceneEffectC(); }

int SceneEffectDescC::get_class_type() const { return CLASS_TYPE_EFFECT; }

ClassIdC SceneEffectDescC::get_class_id() const { return CLASS_SCENE_EFFECT; }

SuperClassIdC SceneEffectDescC::get_super_class_id() const { return SUPERCLASS_EFFECT; }

const char* SceneEffectDescC::get_name() const { return "Scene Effect"; }

const char* SceneEffectDescC::get_long_name() const { return "Scene Effect"; }

// The runtime's own classes share one maker.
const char* SceneEffectDescC::get_author() const { return OPENGL_DEVICE_AUTHOR; }

const char* SceneEffectDescC::get_copyright() const { return OPENGL_DEVICE_COPYRIGHT; }

const char* SceneEffectDescC::get_web_url() const { return OPENGL_DEVICE_WEB_URL; }

const char* SceneEffectDescC::get_help_url() const { return "int://SceneEffect.html"; }

int SceneEffectDescC::get_extension_count() const { return 0; }

const char* SceneEffectDescC::get_extension(int) const { return nullptr; }

int SceneEffectDescC::get_required_interface_count() const { return 0; }

const ClassIdC* SceneEffectDescC::get_required_interface(int) const { return &CLASS_NONE; }
