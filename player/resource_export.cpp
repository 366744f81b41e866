#include "player/resource_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

bool write_all(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Writes the bytes under a name of their own beside the file and renames them over it once
// they are all on disk, so that a write that fails (a full disk) leaves no part of a file and a
// file that is replaced stays whole until the new one is. A link planted at the name is
// refused, never written through nor replaced. False on any failure, with nothing left behind.
bool write_file(const std::string& path, const unsigned char* bytes, std::size_t size) {
  struct stat status;
  if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return false;
  std::string partial;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    partial = path + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes, size) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(partial.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(partial.c_str());
  return ok;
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
