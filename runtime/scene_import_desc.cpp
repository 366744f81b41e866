/*
 * Provides one static descriptor for the Scene importer, whose factory builds a SceneImportC
 * holding an empty scene.
 */
#include "runtime/scene_import_desc.h"

#include "runtime/scene_import.h"

namespace {

CoreObjectC* create_object() { return new SceneImportC(); }

RuntimeClassDescC g_desc(RuntimeClassInfo{
    create_object, CLASS_TYPE_SCENE_IMPORTER, CLASS_SCENE_IMPORT, SUPERCLASS_IMPORT,
    "Scene", "int://SceneImport.html"});

}  // namespace

RuntimeClassDescC* get_scene_import_desc() { return &g_desc; }
