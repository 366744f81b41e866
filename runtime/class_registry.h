#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/class_desc.h"

class PluginDllC;

// The runtime's one list of known plug-in classes, filled from plug-in folders and by
// direct registration; creates objects by class id (first match in registration order).
class ClassRegistryC {
 public:
  ClassRegistryC();
  ClassRegistryC(const ClassRegistryC&) = delete;
  ClassRegistryC& operator=(const ClassRegistryC&) = delete;
  // Unloads every module, then drops the entries; descriptors are never deleted.
  virtual ~ClassRegistryC();

  // Loads every module of the folder whose api version is API_VERSION and registers its
  // classes. A folder that cannot be opened loads nothing. The current folder is left
  // alone: modules are opened by their paths.
  virtual void load_plugin_folder(const char* folder);
  // Appends the descriptor as "<internal>"; no duplicate check.
  virtual void register_class(PluginClass::ClassDescC* desc);
  // A new object (owned by the caller) from the first entry with the class id, or null.
  virtual CoreObjectC* create_object(ClassIdC class_id);
  virtual int get_class_count();
  // The first descriptor with the class id, or null.
  virtual PluginClass::ClassDescC* find_class(ClassIdC class_id);
  // Null at or beyond the count.
  virtual PluginClass::ClassDescC* get_class(unsigned index);
  // The entry's module file name (no folder), "<internal>" for direct registrations;
  // null at or beyond the count.
  virtual const char* get_dll_name(unsigned index);

 private:
  struct Entry {
    PluginClass::ClassDescC* desc;
    std::string module_name;
  };

  std::vector<std::unique_ptr<PluginDllC>> m_modules;
  std::vector<Entry> m_classes;
};
