#include "player/builtin_classes.h"

#include "plugins/image/image_plugin_descs.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"

// The scene plug-in's two descriptors (ULK Scene importer, ULK Player effect) are not part of
// the build yet. Until they are, their four registrations below stay out; they belong where
// the "scene descriptors" comments stand.
void register_builtin_classes(PlayerC& player) {
  player.register_class(get_opengl_device_desc());
  player.register_class(SimpleImageDesc());
  player.register_class(JpgImageDesc());
  player.register_class(PngImageDesc());
  // scene descriptors: UlkSceneDesc(), UlkPlayerDesc()
  player.register_class(SimpleImageDesc());
  player.register_class(ExtendedImageDesc());
  player.register_class(JpgImageDesc());
  player.register_class(PngImageDesc());
  // scene descriptors: UlkSceneDesc(), UlkPlayerDesc()
  player.register_class(RenderStateDesc());
}
