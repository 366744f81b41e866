// Feeds arbitrary bytes to the module check on both of its routes: as a module file, which
// open_module reads (through a memory file's /proc path, so that no disk is touched), and as
// embedded bytes, which load_memory_module takes. The system loader is stubbed out: a module
// that passes the check is handed to the stub, which reads back the memory file it was given
// and holds it against the input, so that what was checked is what would be loaded.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/memory_module.h"
#include "platform/system/module_layout.h"
#include "platform/system/module_loader.h"
#include "platform/system/module_system_loader.h"
#include "platform/system/regular_file.h"
#include "tests/whole_file.h"

namespace {

const std::vector<uint8_t>* g_input = nullptr;
int g_handed = 0;  // modules handed to the stub for the current input

}  // namespace

namespace platform {

void* system_load_module(const char* path, std::string& reason) {
  std::vector<uint8_t> handed;
  if (!test_files::read_whole_file(path, handed) || handed != *g_input) abort();
  ++g_handed;
  reason = "the system loader is stubbed out";
  return nullptr;
}

// Nothing is ever loaded, so nothing is looked up or unloaded.
void* system_module_symbol(void*, const char*) { abort(); }
void system_unload_module(void*) { abort(); }
bool system_module_held(const char*) { abort(); }

}  // namespace platform

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<uint8_t> bytes(data, data + size);  // exact size, so overreads are caught
  g_input = &bytes;
  const bool passes = platform::module_layout_problem(bytes.data(), bytes.size()) == nullptr;

  const int fd = ::memfd_create("input", MFD_CLOEXEC);
  if (fd < 0 || !platform::write_all(fd, bytes.data(), bytes.size())) abort();
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/self/fd/%d", fd);
  g_handed = 0;
  if (platform::open_module(path) != nullptr) abort();
  ::close(fd);
  if (g_handed != (passes ? 1 : 0)) abort();

  // The embedded route reads the export table too, before the check: it hands over no more.
  g_handed = 0;
  if (platform::load_memory_module(bytes.data(), bytes.size(), "input") != nullptr) abort();
  if (g_handed > (passes ? 1 : 0)) abort();
  return 0;
}
