/*
 * Finds modules by explicit path. program_folder reads the executable's link under /proc once and
 * keeps its folder, and load_module_beside_program tries that folder before the current one.
 */
#include "player/module_search.h"

#include <unistd.h>

#include <string>

#include "platform/system/debug_sink.h"
#include "platform/system/module_loader.h"

const char* program_folder() {
  // Computed on the first call only, and the pointer returned stays valid for the process because
  // the string is static. Example: a link to /opt/demo/player gives /opt/demo/.
  static const std::string folder = [] {
    char path[4096];
    // readlink writes no terminator, so the length it returns bounds the string; one byte of the
    // buffer is held back.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) return std::string();
    const std::string file(path, static_cast<std::size_t>(length));
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  }();
  return folder.c_str();
}

platform::Module* load_module_beside_program(const char* name) {
  const std::string folder = program_folder();
  if (!folder.empty()) {
    const std::string path = folder + name;
    if (platform::Module* module = platform::open_module(path.c_str())) return module;
    platform::debug_printf("%s not loaded from the program's folder\n", name);
  }
  // Reached both when the folder is unknown and when loading from it failed.
  const std::string local = std::string("./") + name;
  return platform::open_module(local.c_str());
}
