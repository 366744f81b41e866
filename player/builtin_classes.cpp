/*
 * Registers the player's built-in classes one by one in a fixed sequence, with the OpenGL device
 * first and the Render State effect last, so the start-up order of every descriptor is set here
 * alone.
 */
#include "player/builtin_classes.h"

#include "plugins/image/image_plugin_descs.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"

void register_builtin_classes(PlayerC& player) {
  player.register_class(get_opengl_device_desc());
  player.register_class(SimpleImageDesc());
  player.register_class(JpgImageDesc());
  player.register_class(PngImageDesc());
  player.register_class(UlkSceneDesc());
  player.register_class(UlkPlayerDesc());
  player.register_class(SimpleImageDesc());
  player.register_class(ExtendedImageDesc());
  player.register_class(JpgImageDesc());
  player.register_class(PngImageDesc());
  player.register_class(UlkSceneDesc());
  player.register_class(UlkPlayerDesc());
  player.register_class(RenderStateDesc());
}
