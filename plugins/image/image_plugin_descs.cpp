/*
 * Defines the five class descriptors, three effects and two image importers. Each is a
 * function-local static VrkClassDescC built on the first call, so every call to the same function
 * returns the same pointer.
 */
#include "plugins/image/image_plugin_descs.h"

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "runtime/vrk_class_desc.h"
#include "runtime/vrk_class_ids.h"

namespace {

// The extension counts passed with these lists (1 and 6) equal their lengths.
const char* const PNG_EXTENSIONS[] = {"png"};
const char* const JPG_EXTENSIONS[] = {"jpg", "jp2", "jpc", "j2k", "j2c", "jpx"};

}  // namespace

// The effects register no file extensions, giving 0 and a null list.
PluginClass::ClassDescC* SimpleImageDesc() {
  static VrkClassDescC desc({CreateSimpleImageEffect, CLASS_TYPE_EFFECT, CLASS_SIMPLE_IMAGE_EFFECT,
                             SUPERCLASS_EFFECT, "VRK Simple Image", "VRK Simple Image Effect",
                             "img", 0, nullptr});
  return &desc;
}

PluginClass::ClassDescC* ExtendedImageDesc() {
  static VrkClassDescC desc({CreateExtendedImageEffect, CLASS_TYPE_EFFECT,
                             CLASS_EXTENDED_IMAGE_EFFECT, SUPERCLASS_EFFECT, "VRK Extended Image",
                             "VRK Extended Image Effect", "xmg", 0, nullptr});
  return &desc;
}

PluginClass::ClassDescC* RenderStateDesc() {
  static VrkClassDescC desc({CreateRenderStateEffect, CLASS_TYPE_EFFECT, CLASS_RENDER_STATE_EFFECT,
                             SUPERCLASS_EFFECT, "VRK Render State", "VRK Render State Effect",
                             "rst", 0, nullptr});
  return &desc;
}

// The PNG importer registers a single extension, "png".
PluginClass::ClassDescC* PngImageDesc() {
  static VrkClassDescC desc({CreatePngImageImporter, CLASS_TYPE_IMPORTER, CLASS_PNG_IMAGE_IMPORT,
                             SUPERCLASS_IMAGE_IMPORT, "VRK PNG Image", "VRK PNG Image Importer",
                             "png", 1, PNG_EXTENSIONS});
  return &desc;
}

// The JPG importer also registers the five JPEG-2000 extensions in its list.
PluginClass::ClassDescC* JpgImageDesc() {
  static VrkClassDescC desc({CreateJpgImageImporter, CLASS_TYPE_IMPORTER, CLASS_JPG_IMAGE_IMPORT,
                             SUPERCLASS_IMAGE_IMPORT, "VRK JPG Image",
                             "VRK JPG/JPEG-2000 Importer", "jpg", 6, JPG_EXTENSIONS});
  return &desc;
}
