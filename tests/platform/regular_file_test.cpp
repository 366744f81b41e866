// Only regular files are opened for reading, and asking never waits: a FIFO at the name would
// otherwise hold the open until some writer came.

#include "platform/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/fifo_guard.h"
#include "tests/temp_folder.h"

namespace {

TEST(RegularFile, OpensARegularFileForBlockingReads) {
  const test_files::TempFolder folder;
  std::ofstream(folder / "file", std::ios::binary) << "bytes";
  ASSERT_EQ(::symlink((folder / "file").c_str(), (folder / "link").c_str()), 0);
  for (const char* name : {"file", "link"}) {
    SCOPED_TRACE(name);
    const int fd = platform::open_regular_file((folder / name).c_str());
    ASSERT_GE(fd, 0);
    // Handed on as any descriptor is: blocking, closed at exec.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & (O_NONBLOCK | O_ACCMODE), O_RDONLY);
    EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    char bytes[8] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5);
    EXPECT_STREQ(bytes, "bytes");
    ::close(fd);
  }
}

TEST(RegularFile, RefusesAnythingElseAtOnce) {
  const test_files::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink((folder / "fifo").c_str(), (folder / "link to fifo").c_str()), 0);
  for (const char* name : {"fifo", "link to fifo"}) {
    SCOPED_TRACE(name);
    int fd = 0;
    EXPECT_TRUE(test_files::returns_without_a_writer(
        folder / "fifo", [&] { fd = platform::open_regular_file((folder / name).c_str()); }));
    EXPECT_EQ(fd, -1);
  }
  for (const std::string& path : {folder.path(), std::string("/dev/null"), folder / "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(platform::open_regular_file(path.c_str()), -1);
  }
  EXPECT_EQ(platform::open_regular_file(nullptr), -1);
}

}  // namespace
