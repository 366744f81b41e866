// The four functions through which a host finds the module's classes. Only these leave the
// module (exports.map); everything else, the runtime copy included, stays inside.

#include "plugins/blur/blur_effect_desc.h"
#include "runtime/class_id.h"

#define MODULE_EXPORT __attribute__((visibility("default")))

extern "C" {

MODULE_EXPORT int get_api_version() { return API_VERSION; }

MODULE_EXPORT int get_classdesc_count() { return 1; }

MODULE_EXPORT PluginClass::ClassDescC* get_classdesc(int index) {
  return index == 0 ? BlurEffectDesc::get() : nullptr;
}

MODULE_EXPORT char* get_dll_name() {
  static char description[] = "blurplugin.dll - Blur Effect (screen blur) for the Sorvante Player";
  return description;
}

}  // extern "C"
