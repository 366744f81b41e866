#include "platform/system/call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

std::string log_folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && state[0] == '/') return std::string(state) + "/sorvante";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  return std::string(home) + "/.local/state/sorvante";
}

// Makes every missing folder of the absolute path, as "mkdir -p" does. A link in the way
// of a folder is followed, as a user's own ~/.local may well be one.
bool make_folders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Every sound call writes a line, the clock reading every frame: the folders are made at the
// first line only (per log folder, should the environment name another one later), not before
// every line. A folder removed while the program runs is not made again; the lines then reach
// the debugger output only.
bool prepare_folder_once(const std::string& folder) {
  static std::mutex mutex;
  static std::string prepared;
  static bool prepared_ok = false;
  const std::lock_guard<std::mutex> lock(mutex);
  if (folder != prepared) {
    prepared = folder;
    prepared_ok = make_folders(folder);
  }
  return prepared_ok;
}

}  // namespace

std::string call_log_path() {
  const std::string folder = log_folder();
  return folder.empty() ? folder : folder + "/stubs.txt";
}

bool append_call_log(const char* text) {
  const std::string folder = log_folder();
  if (folder.empty() || !prepare_folder_once(folder)) return false;
  const std::string path = folder + "/stubs.txt";
  // O_NONBLOCK keeps a FIFO planted in the log's place from blocking the open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC |
                                          O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  // O_APPEND puts the whole of one write at the end of the file, whoever else appends: a
  // regular file takes the text in one write, and the loop only finishes one cut short (the
  // disk full).
  bool ok = true;
  const char* rest = text != nullptr ? text : "";
  std::size_t left = std::strlen(rest);
  while (left > 0) {
    const ssize_t written = ::write(fd, rest, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      ok = false;
      break;
    }
    rest += written;
    left -= static_cast<std::size_t>(written);
  }
  return ::close(fd) == 0 && ok;
}

}  // namespace platform
