/*
 * Describes the scene importer and the player effect as class descriptors, each built once as a
 * function-local static, with the factory, class type, class id, superclass, names and file
 * extensions.
 */
#include "plugins/scene/ulk_plugin_descs.h"

#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/vrk_class_desc.h"
#include "runtime/vrk_class_ids.h"

namespace {

// The importer's single file extension; the count 1 in its descriptor matches this list.
const char* const ULK_EXTENSIONS[] = {"ulk"};

}  // namespace

PluginClass::ClassDescC* UlkSceneDesc() {
  static VrkClassDescC desc({CreateUlkSceneImporter, CLASS_TYPE_IMPORTER, CLASS_ULK_SCENE_IMPORT,
                             SUPERCLASS_IMPORT, "VRK ULK Scene", "VRK ULK Scene Importer", "ulk",
                             1, ULK_EXTENSIONS});
  return &desc;
}

PluginClass::ClassDescC* UlkPlayerDesc() {
  // The effect loads no files, so its extension count is 0 with no list.
  static VrkClassDescC desc({CreateUlkPlayerEffect, CLASS_TYPE_EFFECT, CLASS_ULK_PLAYER_EFFECT,
                             SUPERCLASS_EFFECT, "VRK ULK Player", "VRK ULK Player Effect",
                             "ulkplayer", 0, nullptr});
  return &desc;
}
