#include "player/blur_plugin.h"

#include <cstdio>
#include <cstring>

#include "platform/system/memory_module.h"
#include "platform/system/module_loader.h"
#include "player/fatal_error.h"
#include "player/module_search.h"
#include "player/resource_export.h"
#include "runtime/class_desc.h"
#include "runtime/player.h"

namespace {

[[noreturn]] void fail(const char* name) {
  char text[512];
  std::snprintf(text, sizeof(text), "%s failed to be loaded.", name);
  fatal_error(text, 1);
}

void register_classes(const char* name, GetClassDescFunc get_classdesc,
                      GetClassDescCountFunc get_classdesc_count, PlayerC& player) {
  if (get_classdesc == nullptr || get_classdesc_count == nullptr) fail(name);
  for (int i = 0; i < get_classdesc_count(); ++i) {
    PluginClass::ClassDescC* desc = get_classdesc(i);
    // A null descriptor in the registry would crash the first lookup that reaches it.
    if (desc == nullptr) fail(name);
    player.register_class(desc);
  }
}

// The export at the index in the module's export order, taken only when it is the function
// the index stands for: calling another function through this signature would be undefined.
void* export_at(platform::MemoryModule* image, int index, const char* expected) {
  const char* name = platform::memory_module_export_name(image, index);
  if (name == nullptr || std::strcmp(name, expected) != 0) return nullptr;
  return platform::memory_module_export(image, index);
}

}  // namespace

void load_blur_plugin_from_resource(const char* resource_name, PlayerC& player) {
  std::size_t size = 0;
  const void* bytes = get_resource_data("DLL", resource_name, &size);
  platform::MemoryModule* image =
      bytes != nullptr ? platform::load_memory_module(bytes, size, resource_name) : nullptr;
  if (image == nullptr) fail(resource_name);
  // In export order: 0 get_api_version, 1 get_classdesc, 2 get_classdesc_count, 3 get_dll_name.
  register_classes(resource_name,
                   reinterpret_cast<GetClassDescFunc>(export_at(image, 1, "get_classdesc")),
                   reinterpret_cast<GetClassDescCountFunc>(export_at(image, 2, "get_classdesc_count")),
                   player);
}

void load_blur_plugin_from_disk(const char* file_name, PlayerC& player) {
  platform::Module* module = load_module_beside_program(file_name);
  if (module == nullptr) fail(file_name);
  static constexpr const char* desc_names[] = {"_Z13get_classdesci", "get_classdesc"};
  static constexpr const char* count_names[] = {"_Z19get_classdesc_countv", "get_classdesc_count"};
  register_classes(file_name,
                   reinterpret_cast<GetClassDescFunc>(platform::find_module_symbol(module, desc_names, 2)),
                   reinterpret_cast<GetClassDescCountFunc>(
                       platform::find_module_symbol(module, count_names, 2)),
                   player);
}
