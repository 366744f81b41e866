#include "plugins/scene/ulk_plugin_descs.h"

#include "plugins/image/vrk_class_desc.h"
#include "plugins/image/vrk_class_ids.h"
#include "plugins/scene/ulk_scene_importer.h"

namespace {

const char* const ULK_EXTENSIONS[] = {"ulk"};

}  // namespace

PluginClass::ClassDescC* UlkSceneDesc() {
  static VrkClassDescC desc({CreateUlkSceneImporter, CLASS_TYPE_IMPORTER, CLASS_ULK_SCENE_IMPORT,
                             SUPERCLASS_IMPORT, "VRK ULK Scene", "VRK ULK Scene Importer", "ulk",
                             1, ULK_EXTENSIONS});
  return &desc;
}
