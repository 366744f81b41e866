#include "platform/system/module_system_loader.h"

#include <dlfcn.h>

namespace platform {

void* system_load_module(const char* path, std::string& reason) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* error = ::dlerror();
    reason = error != nullptr ? error : "not loaded";
  }
  return handle;
}

void* system_module_symbol(void* handle, const char* name) { return ::dlsym(handle, name); }

void system_unload_module(void* handle) { ::dlclose(handle); }

bool system_module_held(const char* path) {
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (handle == nullptr) {
    ::dlerror();  // the failure is the answer, not an error for a later caller
    return false;
  }
  ::dlclose(handle);  // the count it took
  return true;
}

}  // namespace platform
