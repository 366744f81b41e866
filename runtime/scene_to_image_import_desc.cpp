/*
 * Holds the importer's single static class descriptor and returns its address; the descriptor's
 * factory makes new importers.
 */
#include "runtime/scene_to_image_import_desc.h"

#include "runtime/scene_to_image_import.h"

namespace {

// Makes an importer that registers itself with the pool.
CoreObjectC* create_object() { return new SceneToImageImportC(); }

RuntimeClassDescC g_desc(RuntimeClassInfo{
    create_object, CLASS_TYPE_SCENE_TO_IMAGE_IMPORTER, CLASS_SCENE_TO_IMAGE_IMPORT,
    SUPERCLASS_IMAGE_IMPORT,
    "Scene to Image", "int://SceneToImageImport.html"});

}  // namespace

RuntimeClassDescC* get_scene_to_image_import_desc() { return &g_desc; }
