#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A loaded shared object; opaque to callers.
struct Module;

// The most bytes a module file may hold: it is read whole before it is checked, and ours are
// well under a megabyte.
constexpr std::uint64_t MOST_MODULE_FILE_BYTES = std::uint64_t{64} << 20;

// Loads the shared object in the regular file at path (links followed) as open_module_bytes
// does, from the bytes read once (read_module_file below): what was checked is what is loaded,
// and the file changing afterwards changes nothing. The path must contain a '/', so that it is
// taken as given and never searched for; a bare name fails. Null on failure, and for anything
// but a regular file of at most MOST_MODULE_FILE_BYTES. The reason for a failure is dropped:
// callers write their own debug lines.
Module* open_module(const char* path);

// Loads an ELF shared object (64-bit, x86-64) from the bytes, binding every symbol now and
// keeping its symbols local: bytes that pass the check of platform/module_layout.h go into an
// anonymous memory file labelled `name`, never to a file on disk, and the dynamic loader opens
// it by its /proc path. The bytes may be released afterwards. Null on failure, with *problem
// (when given) set to why.
Module* open_module_bytes(const void* bytes, std::size_t size, const char* name,
                          std::string* problem);

// The address of the first of the names (in order) that the module defines; null when
// none is found.
void* find_module_symbol(Module* module, const char* const* names, int name_count);

// Unloads the module; null does nothing. Its memory file is closed, and its bytes given back,
// unless the system loader still holds the module.
void close_module(Module* module);

// How a module file is read: pread's signature, so that a test can stand in a read of its own.
using ModuleFileRead = ssize_t (*)(int fd, void* buffer, std::size_t size, off_t offset);

// Reads the whole of the regular file at path (links followed), of at most
// MOST_MODULE_FILE_BYTES, into bytes with `read` (::pread for open_module): the loader would wait
// for ever on a FIFO, and a file cut short while it is read is no module. False for anything
// else, and when a read fails or finds nothing before the size the file had when opened.
bool read_module_file(const char* path, std::vector<unsigned char>& bytes, ModuleFileRead read);

}  // namespace platform
