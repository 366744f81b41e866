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

// Why the dynamic loader must not be given the module's bytes, or null when it may. The loader
// maps the segments as declared, writes to them, and follows the addresses of the program
// headers and the dynamic section without checking them, so each is checked here first:
// - an ELF 64-bit little-endian x86-64 shared object with headers of their sizes, whose program
//   headers and the file bytes of every segment lie within the bytes;
// - loadable segments in ascending order, apart, inside the address space, each with no more
//   file bytes than memory;
// - the dynamic, property, relro and note segments (and the thread-local image) inside the
//   pages mapped for the loadable segments, the dynamic section in their file bytes and ended by
//   its null entry, and in writable memory when its own segment says it is written; at most one
//   property segment; a program header segment, when there is one, where the headers are;
// - every address of the dynamic section inside the mapped pages, with the size its table
//   declares; the string, relocation and hash tables, whose contents the loader reads, in the
//   file bytes; every name's offset inside a string table that ends with a null; hash tables
//   whose headers leave their bucket arrays inside them;
// - relocation tables of whole entries, each of a type the loader applies, writing the bytes of
//   its type inside a writable loadable segment (inside the mapped pages when the module says
//   its code has relocations) and never over the dynamic section, the relocation and string
//   tables or the program headers; the counted relative relocations relative; a thread-local
//   relocation without a symbol only in a module with thread-local storage; every word that a
//   compact relocation names where a relocation may write.
// What no such check covers (hash chains, symbol indices and names, version chains, code) is
// trusted. The texts are static. The time taken grows with the module's size, not faster.
const char* module_layout_problem(const void* bytes, std::size_t size);

// The same, with `steps` set to the rounds the check's loops took: a measure of its time that a
// test can hold to the module's size.
const char* module_layout_problem(const void* bytes, std::size_t size, std::uint64_t& steps);

}  // namespace platform
