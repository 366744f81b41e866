#pragma once

#include "runtime/runtime_class_desc.h"

// The descriptor of the built-in "Scene" importer: class type 5, CLASS_SCENE_IMPORT, family
// SUPERCLASS_IMPORT; create() makes a new SceneImportC. No extensions, no required interfaces.
// It is one static object, built before main and destroyed at exit. Registries keep the
// pointer; nobody deletes it.
RuntimeClassDescC* get_scene_import_desc();
