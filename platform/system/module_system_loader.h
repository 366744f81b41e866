#pragma once

#include <string>

namespace platform {

// The system loader's side of loading a module, apart from the checks and the memory file that
// come before it (platform/module_loader.cpp), so that a fuzz target of those can stand in for it.

// Loads the shared object at path (a memory file's /proc path), binding every symbol now and
// keeping its symbols local; null on failure, with the loader's reason.
void* system_load_module(const char* path, std::string& reason);
// The address of a symbol the module defines, or null.
void* system_module_symbol(void* handle, const char* name);
void system_unload_module(void* handle);
// True when the loader still holds a module loaded from path (it keeps some after they are
// unloaded); asking leaves it as it was.
bool system_module_held(const char* path);

}  // namespace platform
