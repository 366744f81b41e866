#include "platform/system/module_loader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/system/module_layout.h"
#include "platform/system/module_system_loader.h"
#include "platform/system/regular_file.h"

namespace platform {

namespace {

// What the system takes of a memory file's name: a file name less its "memfd:" prefix.
constexpr std::size_t MEMORY_FILE_NAME_BYTES = 249;

// The whole of a regular file of at most MOST_MODULE_FILE_BYTES: the loader would wait for ever
// on a FIFO, and a file cut short while it is read is no module.
bool read_module_file(const char* path, std::vector<unsigned char>& bytes) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat status;
  bool whole = ::fstat(fd, &status) == 0 &&
               static_cast<std::uint64_t>(status.st_size) <= MOST_MODULE_FILE_BYTES;
  if (whole) bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (whole && done < bytes.size()) {
    const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    whole = got > 0;
    if (whole) done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return whole;
}

Module* refuse(std::string* problem, const std::string& reason) {
  if (problem != nullptr) *problem = reason;
  return nullptr;
}

}  // namespace

Module* open_module(const char* path) {
  // A name without '/' would be searched for; modules are only ever taken from where the
  // caller says they are.
  if (path == nullptr || std::strchr(path, '/') == nullptr) return nullptr;
  std::vector<unsigned char> bytes;
  if (!read_module_file(path, bytes)) return nullptr;
  const char* slash = std::strrchr(path, '/');
  return open_module_bytes(bytes.data(), bytes.size(), slash + 1, nullptr);
}

Module* open_module_bytes(const void* bytes, std::size_t size, const char* name,
                          std::string* problem) {
  if (const char* layout = module_layout_problem(bytes, size)) return refuse(problem, layout);
  // A memory file's name is a label of at most MEMORY_FILE_NAME_BYTES; a longer one fails.
  const std::string label =
      std::string(name != nullptr && name[0] != '\0' ? name : "module").substr(0, MEMORY_FILE_NAME_BYTES);
  const int fd = ::memfd_create(label.c_str(), MFD_CLOEXEC);
  if (fd < 0) return refuse(problem, "no memory file");
  if (!write_all(fd, bytes, size)) {
    ::close(fd);
    return refuse(problem, "no memory file");
  }
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
  std::string reason;
  void* handle = system_load_module(path, reason);
  if (handle == nullptr) {
    ::close(fd);
    return refuse(problem, reason);
  }
  // A loaded module's memory file stays open until the process ends: the loader knows modules
  // by their path, and may keep one after it is closed (a C++ module with unique symbols
  // stays), so a descriptor number given out again would have it hand that module back for
  // other bytes.
  return static_cast<Module*>(handle);
}

void* find_module_symbol(Module* module, const char* const* names, int name_count) {
  if (module == nullptr || names == nullptr) return nullptr;
  for (int i = 0; i < name_count; ++i) {
    if (names[i] == nullptr) continue;
    // A symbol whose address is null would be useless to the callers: count it missing.
    void* address = system_module_symbol(module, names[i]);
    if (address != nullptr) return address;
  }
  return nullptr;
}

void close_module(Module* module) {
  if (module != nullptr) system_unload_module(module);
}

}  // namespace platform
