#pragma once

#include "runtime/class_desc.h"

namespace platform {
struct Module;
}

// One loaded plug-in module with its four exports.
class PluginDllC {
 public:
  PluginDllC() = default;
  PluginDllC(const PluginDllC&) = delete;
  PluginDllC& operator=(const PluginDllC&) = delete;
  // Unloads the module when one is loaded.
  ~PluginDllC();

  // Loads the module at file_name (a bare name is taken from the current folder) and
  // binds its exports, each under its decorated name first, then its plain name. False,
  // with nothing loaded, when the module cannot be loaded or lacks an export.
  bool load(const char* file_name);

  // These need a successful load(); without one they answer 0 and null.
  int get_classdesc_count() const;
  PluginClass::ClassDescC* get_classdesc(int index) const;
  int get_api_version() const;

 private:
  void unload();

  platform::Module* m_module = nullptr;
  GetClassDescCountFunc m_get_classdesc_count = nullptr;
  GetClassDescFunc m_get_classdesc = nullptr;
  GetApiVersionFunc m_get_api_version = nullptr;
  GetDllNameFunc m_get_dll_name = nullptr;  // bound but never called
};
