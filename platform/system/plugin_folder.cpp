#include "platform/system/plugin_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {

namespace {

bool ends_with_ignoring_case(const char* name, const char* suffix) {
  const size_t name_length = std::strlen(name);
  const size_t suffix_length = std::strlen(suffix);
  if (name_length < suffix_length) return false;
  return ::strcasecmp(name + name_length - suffix_length, suffix) == 0;
}

}  // namespace

bool list_plugin_files(const char* folder, std::vector<std::string>& names) {
  names.clear();
  if (folder == nullptr || folder[0] == '\0') return false;
  DIR* directory = ::opendir(folder);
  if (directory == nullptr) return false;
  const int directory_fd = ::dirfd(directory);
  while (const dirent* entry = ::readdir(directory)) {
    const char* name = entry->d_name;
    if (!ends_with_ignoring_case(name, ".dll") && !ends_with_ignoring_case(name, ".so")) {
      continue;
    }
    // Relative to the open folder, so the answer is about this entry even if the folder
    // is renamed meanwhile; directories, devices and pipes are no modules.
    struct stat status;
    if (::fstatat(directory_fd, name, &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
    names.emplace_back(name);
  }
  ::closedir(directory);
  return true;
}

}  // namespace platform
