/*
 * Reads and writes whole regular files. open_regular_file is the gate for reading: it opens
 * without waiting, refuses anything that is not a regular file, then turns blocking back on;
 * read_regular_file builds on it and adds a size limit. write_regular_file writes through
 * write_all into a new file beside the target and renames it over the target only after fsync.
 */
#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

namespace platform {

int open_regular_file(const char* path) {
  if (path == nullptr) return -1;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  // The flags are fetched before the checks so that one condition can test the type and restore
  // blocking; any failure closes the descriptor, so the caller gets a ready descriptor or -1.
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

bool write_all(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A write of 0 bytes while bytes remain counts as failure, so the loop cannot spin.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool read_regular_file(const char* path, std::vector<unsigned char>& bytes, std::size_t limit) {
  const int fd = open_regular_file(path);
  if (fd < 0) return false;
  struct stat status;
  // Example: with limit 100 a 150-byte file fails here, before any read.
  bool ok = ::fstat(fd, &status) == 0 && static_cast<uint64_t>(status.st_size) <= limit;
  const std::size_t start = bytes.size();
  try {
    // Room for the whole file at once: growing the block as it is read would hold it twice.
    if (ok) bytes.reserve(start + static_cast<std::size_t>(status.st_size));
    unsigned char buffer[65536];
    ssize_t got = -1;
    while (ok && (got = ::read(fd, buffer, sizeof(buffer))) != 0) {
      if (got < 0 && errno == EINTR) continue;
      // Each chunk is checked against what is left of the limit: with limit 100 and 90 bytes in, a
      // chunk of 20 fails. The subtraction cannot wrap, as the bytes appended never exceed limit.
      ok = got > 0 && static_cast<std::size_t>(got) <= limit - (bytes.size() - start);
      if (ok) bytes.insert(bytes.end(), buffer, buffer + got);
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  ::close(fd);
  return ok;
}

bool write_regular_file(const char* path, const void* bytes, std::size_t size) {
  if (path == nullptr || (bytes == nullptr && size > 0)) return false;
  struct stat status;
  if (::lstat(path, &status) == 0 && S_ISLNK(status.st_mode)) return false;
  std::string partial;
  int fd = -1;
  // Tries path.part-PID-0, -1, … up to 99; O_EXCL skips names already taken, and any error other
  // than EEXIST ends the write.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    partial = std::string(path) + ".part-" + std::to_string(::getpid()) + "-" +
              std::to_string(attempt);
    fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes, size) && ::fsync(fd) == 0;
  // close runs even after a failed write, and its own result counts, since an error held back by
  // the file system can first appear there.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(partial.c_str(), path) == 0;
  if (!ok) ::unlink(partial.c_str());
  return ok;
}

}  // namespace platform
