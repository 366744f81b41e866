#pragma once

#include <elf.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// True when [offset, offset + length) lies inside `size` bytes; no sum can overflow.
inline bool within_size(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

// True when the header's ident, type and machine name an ELF 64-bit little-endian x86-64
// shared object; its sizes and tables are not looked at.
bool is_x86_64_shared_object(const Elf64_Ehdr& header);

// Why the dynamic loader must not be given a module, or null when it may: the module has to be
// an ELF 64-bit little-endian x86-64 shared object with headers of their sizes, whose program
// headers and the file bytes of every segment they declare lie within the module's size. The
// loader maps segments as declared and writes to them, so a file cut short would fault inside
// the loader instead of failing to load. The texts are static.
const char* module_layout_problem(const void* bytes, std::size_t size);  // bytes in memory
const char* module_file_layout_problem(int fd, std::uint64_t size);      // an open file

}  // namespace platform
