/*
 * Loads an x86-64 ELF shared object from bytes in memory and serves its exported functions by
 * index or by name. load_memory_module checks the ELF header and section table, collects function
 * names from the dynamic symbol table, then loads the bytes with open_module_bytes and resolves
 * each name with find_module_symbol. Each result is kept in a process-wide list that is never
 * freed, so a returned pointer stays valid until the process ends. The accessors check every index
 * against the export count, which is 0 for a null module.
 */
#include "platform/system/memory_module.h"

#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/debug_sink.h"
#include "platform/system/module_layout.h"
#include "platform/system/module_loader.h"

namespace platform {

struct MemoryModule {
  struct Export {
    std::string name;
    void* address = nullptr;
  };
  Module* loaded = nullptr;      // never closed
  std::vector<Export> exports;  // ascending by name
};

namespace {

// The header is copied out with memcpy, so the bytes need no alignment. The whole section header
// table must lie within `size`; the count is widened to 64 bits before multiplying, so a count of
// 30 asks for 30 * 64 = 1920 bytes from e_shoff without overflow.
bool valid_header(const unsigned char* bytes, std::size_t size, Elf64_Ehdr& header) {
  if (bytes == nullptr || size < sizeof(Elf64_Ehdr)) return false;
  std::memcpy(&header, bytes, sizeof(header));
  if (!is_x86_64_shared_object(header)) return false;
  if (header.e_shnum == 0 || header.e_shentsize != sizeof(Elf64_Shdr)) return false;
  return within_size(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr), size);
}

// Reads past the table unless valid_header passed and `index` is below e_shnum; every caller keeps
// to that.
Elf64_Shdr section(const unsigned char* bytes, const Elf64_Ehdr& header, unsigned index) {
  Elf64_Shdr result;
  std::memcpy(&result, bytes + header.e_shoff + std::uint64_t{index} * sizeof(Elf64_Shdr),
              sizeof(result));
  return result;
}

// Collects the names of the module's exported functions from its dynamic symbol table:
// defined, global or weak, visible from outside. False when the table is malformed.
bool read_export_names(const unsigned char* bytes, std::size_t size, const Elf64_Ehdr& header,
                       std::vector<std::string>& names) {
  // Only the first SHT_DYNSYM section is read, since the loop returns inside it.
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(bytes, header, i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    if (symbols.sh_entsize != sizeof(Elf64_Sym)) return false;
    if (!within_size(symbols.sh_offset, symbols.sh_size, size)) return false;
    // sh_link is checked before section() reads the string table's header, which keeps that read
    // within the table valid_header checked.
    if (symbols.sh_link >= header.e_shnum) return false;
    const Elf64_Shdr strings = section(bytes, header, symbols.sh_link);
    if (strings.sh_type != SHT_STRTAB) return false;
    if (!within_size(strings.sh_offset, strings.sh_size, size)) return false;
    const char* string_table = reinterpret_cast<const char*>(bytes + strings.sh_offset);
    const std::uint64_t count = symbols.sh_size / sizeof(Elf64_Sym);
    for (std::uint64_t s = 0; s < count; ++s) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, bytes + symbols.sh_offset + s * sizeof(Elf64_Sym), sizeof(symbol));
      const unsigned type = ELF64_ST_TYPE(symbol.st_info);
      const unsigned binding = ELF64_ST_BIND(symbol.st_info);
      const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
      if (type != STT_FUNC || symbol.st_shndx == SHN_UNDEF) continue;
      if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
      if (visibility != STV_DEFAULT && visibility != STV_PROTECTED) continue;
      // A name must start inside the string table and end with a NUL before the table's end;
      // memchr is bounded by the bytes left, so the later strcmp and copy never run past it.
      if (symbol.st_name >= strings.sh_size) return false;
      const char* name = string_table + symbol.st_name;
      const void* end = std::memchr(name, '\0', strings.sh_size - symbol.st_name);
      if (end == nullptr) return false;
      if (name[0] == '\0') continue;
      if (std::strcmp(name, "_init") == 0 || std::strcmp(name, "_fini") == 0) continue;
      names.emplace_back(name);
    }
    // Sorting fixes the index numbering by name; unique merges repeated names, such as one defined
    // in two symbol entries, into a single export.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return true;
  }
  return false;  // no dynamic symbol table: nothing could be called
}

}  // namespace

MemoryModule* load_memory_module(const void* bytes, std::size_t size, const char* name) {
  const auto* data = static_cast<const unsigned char*>(bytes);
  const char* label = name != nullptr ? name : "";
  Elf64_Ehdr header;
  if (!valid_header(data, size, header)) {
    debug_printf("load_memory_module(%s): not a 64-bit x86-64 shared object\n", label);
    return nullptr;
  }
  std::vector<std::string> names;
  if (!read_export_names(data, size, header, names)) {
    debug_printf("load_memory_module(%s): unreadable symbol table\n", label);
    return nullptr;
  }
  std::string problem;
  // The caller's name, which may be null, goes to the loader; `label` only feeds the messages.
  Module* loaded_module = open_module_bytes(data, size, name, &problem);
  if (loaded_module == nullptr) {
    debug_printf("load_memory_module(%s): %s\n", label, problem.c_str());
    return nullptr;
  }
  // Never unloaded: mapped modules stay until the process ends, and their code may still be
  // running from atexit handlers; so does the process-wide list of them, never destroyed.
  static auto& loaded = *new std::vector<std::unique_ptr<MemoryModule>>();
  loaded.push_back(std::make_unique<MemoryModule>());
  MemoryModule* module = loaded.back().get();
  module->loaded = loaded_module;
  for (std::string& export_name : names) {
    const char* symbol = export_name.c_str();
    // The lookup is given an array of one name; the address stored is whatever it returns.
    void* address = find_module_symbol(loaded_module, &symbol, 1);
    module->exports.push_back({std::move(export_name), address});
  }
  return module;
}

int memory_module_export_count(const MemoryModule* module) {
  return module != nullptr ? static_cast<int>(module->exports.size()) : 0;
}

const char* memory_module_export_name(const MemoryModule* module, int index) {
  // A null module has a count of 0, so every index fails here before `module` is dereferenced.
  if (index < 0 || index >= memory_module_export_count(module)) return nullptr;
  return module->exports[static_cast<std::size_t>(index)].name.c_str();
}

void* memory_module_export(const MemoryModule* module, int index) {
  if (index < 0 || index >= memory_module_export_count(module)) return nullptr;
  return module->exports[static_cast<std::size_t>(index)].address;
}

void* memory_module_symbol(const MemoryModule* module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  // A linear scan with exact comparison; names are unique, so the first match is the only one.
  for (const MemoryModule::Export& entry : module->exports) {
    if (entry.name == name) return entry.address;
  }
  return nullptr;
}

}  // namespace platform
