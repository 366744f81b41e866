#include "runtime/scene_to_image_import_desc.h"

#include "runtime/opengl_device_desc.h"
#include "runtime/scene_to_image_import.h"

namespace {

SceneToImageImportDescC g_desc;

}  // namespace

SceneToImageImportDescC* get_scene_to_image_import_desc() { return &g_desc; }

CoreObjectC* SceneToImageImportDescC::create() { return new SceneToImageImportC(); }

int SceneToImageImportDescC::get_class_type() const { return CLASS_TYPE_SCENE_TO_IMAGE_IMPORTER; }

ClassIdC SceneToImageImportDescC::get_class_id() const { return CLASS_SCENE_TO_IMAGE_IMPORT; }

SuperClassIdC SceneToImageImportDescC::get_super_class_id() const { return SUPERCLASS_IMAGE_IMPORT; }

const char* SceneToImageImportDescC::get_name() const { return "Scene to Image"; }

const char* SceneToImageImportDescC::get_long_name() const { return "Scene to Image"; }

// The runtime's own classes share one maker.
const char* SceneToImageImportDescC::get_author() const { return OPENGL_DEVICE_AUTHOR; }

const char* SceneToImageImportDescC::get_copyright() const { return OPENGL_DEVICE_COPYRIGHT; }

const char* SceneToImageImportDescC::get_web_url() const { return OPENGL_DEVICE_WEB_URL; }

const char* SceneToImageImportDescC::get_help_url() const { return "int://SceneToImageImport.html"; }

int SceneToImageImportDescC::get_extension_count() const { return 0; }

const char* SceneToImageImportDescC::get_extension(int) const { return nullptr; }

int SceneToImageImportDescC::get_required_interface_count() const { return 0; }

const ClassIdC* SceneToImageImportDescC::get_required_interface(int) const { return &CLASS_NONE; }
