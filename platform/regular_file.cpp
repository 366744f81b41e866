#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int open_regular_file(const char* path) {
  if (path == nullptr) return -1;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  const int flags = ::fcntl(fd, F_GETFL);
  // Reads of a regular file never wait anyway; blocking again, the descriptor reads as any
  // other for whoever it is handed to.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool read_regular_file(const char* path, std::vector<unsigned char>& bytes) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  unsigned char buffer[65536];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof(buffer))) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return got == 0;
}

}  // namespace platform
