// Only regular files are opened for reading, and asking never waits: a FIFO at the name would
// otherwise hold the open until some writer came.

#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The whole file, however many reads it takes, appended to what the block holds.
TEST(RegularFile, ReadsAWholeFile) {
  const test_files::TempFolder folder;
  std::string text(200000, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  std::ofstream(folder / "file", std::ios::binary) << text;
  std::ofstream(folder / "empty", std::ios::binary);
  std::vector<unsigned char> bytes{'>'};
  ASSERT_TRUE(platform::read_regular_file((folder / "file").c_str(), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ">" + text);
  bytes.clear();
  EXPECT_TRUE(platform::read_regular_file((folder / "empty").c_str(), bytes));
  EXPECT_TRUE(bytes.empty());
}

// A file larger than the limit is refused before a byte of it is read: nothing is appended,
// and a sparse file of 4 GB costs nothing.
TEST(RegularFile, ReadsNoFileLargerThanTheLimit) {
  const test_files::TempFolder folder;
  std::ofstream(folder / "ten", std::ios::binary) << "0123456789";
  {
    const int fd = ::open((folder / "huge").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 32), 0);
    ::close(fd);
  }
  const struct {
    const char* name;
    std::size_t limit;
    bool read;
  } cases[] = {{"ten", 10, true}, {"ten", 9, false}, {"ten", 0, false},
               {"huge", std::size_t{256} << 20, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
    std::vector<unsigned char> bytes{'>'};
    EXPECT_EQ(platform::read_regular_file((folder / c.name).c_str(), bytes, c.limit), c.read);
    ASSERT_EQ(bytes.size(), c.read ? 11u : 1u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read ? ">0123456789" : ">");
  }
}

TEST(RegularFile, ReadsNothingElse) {
  const test_files::TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  std::vector<unsigned char> bytes;
  bool read = true;
  EXPECT_TRUE(test_files::returns_without_a_writer(folder / "fifo", [&] {
    read = platform::read_regular_file((folder / "fifo").c_str(), bytes);
  }));
  EXPECT_FALSE(read);
  for (const std::string& path : {folder.path(), std::string("/dev/null"), folder / "missing"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform::read_regular_file(path.c_str(), bytes));
  }
  EXPECT_TRUE(bytes.empty());
}

}  // namespace

namespace {

// The names in the folder, sorted.
std::vector<std::string> names_in(const test_files::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(RegularFile, WritesAWholeFileUnderANameOfItsOwnAndRenamesIt) {
  const test_files::TempFolder folder;
  const std::string path = folder / "frame.ppm";
  // A FIFO at the name a writer of one fixed side name would take, and the file replaced.
  ASSERT_EQ(::mkfifo((path + ".part").c_str(), 0600), 0);
  std::ofstream(path, std::ios::binary) << "old";
  bool written = false;
  EXPECT_TRUE(test_files::returns_without_a_writer(path + ".part", [&] {
    written = platform::write_regular_file(path.c_str(), "new bytes", 9);
  }));
  EXPECT_TRUE(written);
  // Read only as a regular file: a FIFO left there would hold the read.
  struct stat status;
  ASSERT_EQ(::lstat(path.c_str(), &status), 0);
  ASSERT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(contents_of(path), "new bytes");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"frame.ppm", "frame.ppm.part"}));
}

TEST(RegularFile, AWriteThatCannotBeDoneLeavesNothing) {
  const test_files::TempFolder folder;
  std::ofstream(folder / "target", std::ios::binary) << "kept";
  ASSERT_EQ(::symlink((folder / "target").c_str(), (folder / "link").c_str()), 0);
  // A link at the name is neither written through nor replaced; a folder that is not there
  // takes nothing.
  EXPECT_FALSE(platform::write_regular_file((folder / "link").c_str(), "bytes", 5));
  EXPECT_FALSE(platform::write_regular_file((folder / "none/file").c_str(), "bytes", 5));
  EXPECT_EQ(contents_of(folder / "target"), "kept");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"link", "target"}));
}
