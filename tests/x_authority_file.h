#pragma once

// An X authority file of a test's own, for a private X server that asks its clients for a
// cookie (started with "-auth" and the file) and for the clients themselves (XAUTHORITY).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace test_x {

// Removed when it goes. Written byte by byte: with a cookie, one entry that holds it for any
// address and display number (family 0xFFFF, empty address and number, "MIT-MAGIC-COOKIE-1",
// 16 bytes); without, no entry.
class AuthorityFile {
 public:
  explicit AuthorityFile(std::optional<char> cookie_byte) {
    std::string folder = ::testing::TempDir();
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::string pattern = folder + "x11-authority-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return;
    std::string bytes;
    if (cookie_byte) {
      const auto field = [&bytes](const std::string& text) {
        bytes += static_cast<char>(text.size() >> 8);
        bytes += static_cast<char>(text.size() & 0xFF);
        bytes += text;
      };
      bytes += "\xFF\xFF";
      field("");
      field("");
      field("MIT-MAGIC-COOKIE-1");
      field(std::string(16, *cookie_byte));
    }
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (::close(fd) == 0 && written) {
      path_ = pattern;
    } else {
      ::unlink(pattern.c_str());
    }
  }
  ~AuthorityFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  AuthorityFile(const AuthorityFile&) = delete;
  AuthorityFile& operator=(const AuthorityFile&) = delete;

  // Empty when the file could not be written.
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace test_x
