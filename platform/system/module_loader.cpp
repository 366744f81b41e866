#include "platform/system/module_loader.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system/module_layout.h"
#include "platform/system/module_system_loader.h"
#include "platform/system/regular_file.h"

namespace platform {

struct Module {
  void* handle;  // the system loader's
  int fd;        // the memory file it was loaded from
};

namespace {

// What the system takes of a memory file's name: a file name less its "memfd:" prefix.
constexpr std::size_t MEMORY_FILE_NAME_BYTES = 249;

Module* refuse(std::string* problem, const std::string& reason) {
  if (problem != nullptr) *problem = reason;
  return nullptr;
}

// The path by which the loader opened a memory file.
std::string memory_file_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

bool read_module_file(const char* path, std::vector<unsigned char>& bytes, ModuleFileRead read) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat status;
  bool whole = ::fstat(fd, &status) == 0 &&
               static_cast<std::uint64_t>(status.st_size) <= MOST_MODULE_FILE_BYTES;
  if (whole) bytes.resize(static_cast<std::size_t>(status.st_size));
  std::size_t done = 0;
  while (whole && done < bytes.size()) {
    const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // Nothing more before the size read first: the file was cut short meanwhile.
    whole = got > 0;
    if (whole) done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return whole;
}

Module* open_module(const char* path) {
  // A name without '/' would be searched for; modules are only ever taken from where the
  // caller says they are.
  if (path == nullptr || std::strchr(path, '/') == nullptr) return nullptr;
  std::vector<unsigned char> bytes;
  if (!read_module_file(path, bytes, ::pread)) return nullptr;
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
  std::string reason;
  void* handle = system_load_module(memory_file_path(fd).c_str(), reason);
  if (handle == nullptr) {
    ::close(fd);
    return refuse(problem, reason);
  }
  return new Module{handle, fd};
}

void* find_module_symbol(Module* module, const char* const* names, int name_count) {
  if (module == nullptr || names == nullptr) return nullptr;
  for (int i = 0; i < name_count; ++i) {
    if (names[i] == nullptr) continue;
    // A symbol whose address is null would be useless to the callers: count it missing.
    void* address = system_module_symbol(module->handle, names[i]);
    if (address != nullptr) return address;
  }
  return nullptr;
}

void close_module(Module* module) {
  if (module == nullptr) return;
  system_unload_module(module->handle);
  // The loader knows modules by their path and may keep one after it is closed (a C++ module
  // with unique symbols stays): while it does, the memory file stays open, since its number
  // given out again would have the loader hand that module back for other bytes. One it let go
  // gives back its descriptor and, with it, its bytes.
  if (!system_module_held(memory_file_path(module->fd).c_str())) ::close(module->fd);
  delete module;
}

}  // namespace platform
