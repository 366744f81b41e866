/*
 * Writes embedded resources out as files. Each export_* call picks a resource type and a file
 * name, and the shared helper looks the bytes up and writes them, ending the process on any
 * failure.
 */
#include "player/resource_export.h"

#include <cstdio>
#include <string>

#include "platform/system/regular_file.h"
#include "platform/system/resources.h"
#include "player/fatal_error.h"

const void* get_resource_data(const char* type, const char* name, std::size_t* size) {
  return platform::find_resource(type, name, size);
}

// Example: "bin/player" gives "bin/", while "player" or null gives an empty string, so the file
// names are used as they stand.
std::string export_folder_of(const char* program_path) {
  if (program_path == nullptr) return std::string();
  const std::string path(program_path);
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

void export_resource(const std::string& folder, const char* type, const char* name,
                     const std::string& file_name) {
  std::size_t size = 0;
  const void* data = get_resource_data(type, name, &size);
  // A missing resource and a failed write end with the same message and exit code 1; a long name
  // may be cut to fit the 512-byte text.
  if (data == nullptr || !platform::write_regular_file((folder + file_name).c_str(), data, size)) {
    char text[512];
    std::snprintf(text, sizeof(text), "%s failed to be exported.", name);
    fatal_error(text, 1);
  }
}

}  // namespace

void export_dll_resource(const std::string& folder, const char* name) {
  export_resource(folder, "DLL", name, name);
}

void export_demo(const std::string& folder, const char* name) {
  export_resource(folder, "DMO", name, std::string(name) + ".dmo");
}

void export_music(const std::string& folder, const char* name) {
  export_resource(folder, "MP3", name, std::string(name) + ".mp3");
}
