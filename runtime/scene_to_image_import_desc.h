#pragma once

#include "runtime/runtime_class_desc.h"

// The descriptor of the built-in "Scene to Image" importer: class type 4,
// CLASS_SCENE_TO_IMAGE_IMPORT, family SUPERCLASS_IMAGE_IMPORT; create() makes a new
// SceneToImageImportC. No extensions, no required interfaces.
// It is one static object, built before main and destroyed at exit. Registries keep the
// pointer; nobody deletes it.
RuntimeClassDescC* get_scene_to_image_import_desc();
