/*
 * Keeps the registry's class entries and the modules they came from. load_plugin_folder opens each
 * file the platform lists and keeps only modules that answer API_VERSION. It appends one entry for
 * each non-null descriptor, tagged with the module's file name; register_class appends entries
 * tagged with the internal name instead. Lookups scan the entries in order, so the earliest entry
 * with a class id hides any later one. Entries hold plain descriptor pointers, while the modules
 * they belong to are held by unique_ptr for the registry's lifetime.
 */
#include "runtime/class_registry.h"

#include <cstdarg>
#include <cstdio>

#include "platform/system/debug_sink.h"
#include "platform/system/plugin_folder.h"
#include "runtime/core_object.h"
#include "runtime/plugin_dll.h"

namespace {

const char* const INTERNAL_MODULE_NAME = "<internal>";

// Folder-scan lines are formatted into 255 characters and cut there.
void scan_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void scan_line(const char* format, ...) {
  // vsnprintf cuts a longer line at 254 characters plus the terminator.
  char line[255];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  platform::debug_output(line);
}

}  // namespace

ClassRegistryC::ClassRegistryC() = default;

ClassRegistryC::~ClassRegistryC() {
  // Modules are dropped first; the entries hold only strings and plain pointers, so clearing them
  // afterwards calls no descriptor.
  m_modules.clear();
  m_classes.clear();
}

void ClassRegistryC::load_plugin_folder(const char* folder) {
  std::vector<std::string> file_names;
  if (!platform::list_plugin_files(folder, file_names)) return;
  std::string folder_prefix(folder);
  // Joins folder and name with exactly one slash, whether or not the folder already ends in one.
  if (folder_prefix.back() != '/') folder_prefix += '/';

  for (const std::string& file_name : file_names) {
    scan_line("Loading plugin %s...\n", file_name.c_str());
    auto module = std::make_unique<PluginDllC>();
    if (!module->load((folder_prefix + file_name).c_str())) {
      scan_line("Failed.\n");
      continue;
    }
    const int version = module->get_api_version();
    scan_line("API version: %d.%d\n", version >> 16, version & 0xFFFF);
    // API_VERSION 7 prints as 0.7; any other answer is refused, and the module object is dropped
    // when the loop moves on.
    if (version != API_VERSION) {
      scan_line("Failed.\n");
      continue;
    }
    const int count = module->get_classdesc_count();
    scan_line("%d classes\n", count);
    for (int i = 0; i < count; ++i) {
      PluginClass::ClassDescC* desc = module->get_classdesc(i);
      if (desc == nullptr) continue;
      const char* name = desc->get_name();
      scan_line(" * %s\n", name != nullptr ? name : "");
      m_classes.push_back(Entry{desc, file_name});
    }
    m_modules.push_back(std::move(module));
  }
}

void ClassRegistryC::register_class(PluginClass::ClassDescC* desc) {
  m_classes.push_back(Entry{desc, INTERNAL_MODULE_NAME});
}

CoreObjectC* ClassRegistryC::create_object(ClassIdC class_id) {
  PluginClass::ClassDescC* desc = find_class(class_id);
  return desc != nullptr ? desc->create() : nullptr;
}

int ClassRegistryC::get_class_count() { return static_cast<int>(m_classes.size()); }

PluginClass::ClassDescC* ClassRegistryC::find_class(ClassIdC class_id) {
  for (const Entry& entry : m_classes) {
    if (entry.desc != nullptr && entry.desc->get_class_id() == class_id) return entry.desc;
  }
  return nullptr;
}

PluginClass::ClassDescC* ClassRegistryC::get_class(unsigned index) {
  return index < m_classes.size() ? m_classes[index].desc : nullptr;
}

const char* ClassRegistryC::get_dll_name(unsigned index) {
  return index < m_classes.size() ? m_classes[index].module_name.c_str() : nullptr;
}
