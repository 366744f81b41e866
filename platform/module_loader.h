#pragma once

namespace platform {

// A loaded shared object; opaque to callers.
struct Module;

// Loads the shared object at path, binding every symbol now and keeping its symbols
// local. The path must contain a '/', so that it is taken as given and never searched
// for; a bare name fails. Null on failure, and for anything but a regular file that holds
// every segment its headers declare (platform/module_layout.h), which is never opened by
// the dynamic loader.
Module* open_module(const char* path);

// The address of the first of the names (in order) that the module defines; null when
// none is found.
void* find_module_symbol(Module* module, const char* const* names, int name_count);

// Unloads the module; null does nothing.
void close_module(Module* module);

}  // namespace platform
