#include "platform/module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/module_layout.h"
#include "platform/regular_file.h"

namespace platform {

namespace {

// The dynamic loader would wait for ever on a FIFO and fault on a file cut short: only a
// regular file that holds every segment its headers declare is handed to it.
bool whole_module_file(const char* path) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat status;
  const bool whole = ::fstat(fd, &status) == 0 &&
                     module_file_layout_problem(fd, static_cast<std::uint64_t>(status.st_size)) ==
                         nullptr;
  ::close(fd);
  return whole;
}

}  // namespace

Module* open_module(const char* path) {
  // A name without '/' would make the loader search the library path; modules are only
  // ever taken from where the caller says they are.
  if (path == nullptr || std::strchr(path, '/') == nullptr) return nullptr;
  // The reason for a failure is dropped: callers write their own debug lines.
  if (!whole_module_file(path)) return nullptr;
  void* handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) ::dlerror();
  return static_cast<Module*>(handle);
}

void* find_module_symbol(Module* module, const char* const* names, int name_count) {
  if (module == nullptr || names == nullptr) return nullptr;
  for (int i = 0; i < name_count; ++i) {
    if (names[i] == nullptr) continue;
    // A symbol whose address is null would be useless to the callers: count it missing.
    void* address = ::dlsym(module, names[i]);
    if (address != nullptr) return address;
  }
  return nullptr;
}

void close_module(Module* module) {
  if (module != nullptr) ::dlclose(module);
}

}  // namespace platform
