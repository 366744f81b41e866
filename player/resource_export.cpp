#include "player/resource_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/resources.h"
#include "player/fatal_error.h"

const void* get_resource_data(const char* type, const char* name, std::size_t* size) {
  return platform::find_resource(type, name, size);
}

std::string export_folder_of(const char* program_path) {
  if (program_path == nullptr) return std::string();
  const std::string path(program_path);
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Creates or truncates the file without following a link planted at its name, and writes
// the bytes; false on any failure.
bool write_file(const std::string& path, const unsigned char* bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return ::close(fd) == 0 && ok;
}

void export_resource(const std::string& folder, const char* type, const char* name,
                     const std::string& file_name) {
  std::size_t size = 0;
  const void* data = get_resource_data(type, name, &size);
  if (data == nullptr || !write_file(folder + file_name, static_cast<const unsigned char*>(data), size)) {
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
