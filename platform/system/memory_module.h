#pragma once

#include <cstddef>

namespace platform {

// A shared object loaded from bytes in memory; opaque to callers.
struct MemoryModule;

// Loads an ELF shared object (64-bit, x86-64) from the bytes as open_module_bytes
// (platform/module_loader.h) does, through an anonymous memory file labelled `name`, never a
// file on disk. The bytes may be released afterwards. The module is never unloaded and its
// memory file stays open until the process ends. Null when the bytes fail the module check
// (platform/module_layout.h), its export table cannot be read, or it does not load; the reason
// goes to the debug output.
MemoryModule* load_memory_module(const void* bytes, std::size_t size, const char* name);

// The module's own exported functions, in ascending order of their names (the order a
// linker numbers exports by default); symbols the linker adds (_init, _fini) and objects
// are not counted.
int memory_module_export_count(const MemoryModule* module);
// The name of export `index`, or null outside 0..count-1.
const char* memory_module_export_name(const MemoryModule* module, int index);
// The address of export `index`, or null outside 0..count-1.
void* memory_module_export(const MemoryModule* module, int index);
// The address of the exported function with exactly this name, or null.
void* memory_module_symbol(const MemoryModule* module, const char* name);

}  // namespace platform
