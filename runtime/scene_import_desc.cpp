#include "runtime/scene_import_desc.h"

#include "runtime/opengl_device_desc.h"
#include "runtime/scene_import.h"

namespace {

SceneImportDescC g_desc;

}  // namespace

SceneImportDescC* get_scene_import_desc() { return &g_desc; }

CoreObjectC* SceneImportDescC::create() { return new SceneImportC(); }

int SceneImportDescC::get_class_type() const { return CLASS_TYPE_SCENE_IMPORTER; }

ClassIdC SceneImportDescC::get_class_id() const { return CLASS_SCENE_IMPORT; }

SuperClassIdC SceneImportDescC::get_super_class_id() const { return SUPERCLASS_IMPORT; }

const char* SceneImportDescC::get_name() const { return "Scene"; }

const char* SceneImportDescC::get_long_name() const { return "Scene"; }

// The runtime's own classes share one maker.
const char* SceneImportDescC::get_author() const { return OPENGL_DEVICE_AUTHOR; }

const char* SceneImportDescC::get_copyright() const { return OPENGL_DEVICE_COPYRIGHT; }

const char* SceneImportDescC::get_web_url() const { return OPENGL_DEVICE_WEB_URL; }

const char* SceneImportDescC::get_help_url() const { return "int://SceneImport.html"; }

int SceneImportDescC::get_extension_count() const { return 0; }

const char* SceneImportDescC::get_extension(int) const { return nullptr; }

int SceneImportDescC::get_required_interface_count() const { return 0; }

const ClassIdC* SceneImportDescC::get_required_interface(int) const { return &CLASS_NONE; }
