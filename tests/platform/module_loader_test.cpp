#include "platform/system/module_loader.h"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fifo_guard.h"
#include "tests/module_damage.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using IntFunc = int (*)();

int call(void* symbol) { return reinterpret_cast<IntFunc>(symbol)(); }

TEST(ModuleLoader, FindsTheFirstNameThatExists) {
  platform::Module* module = platform::open_module(SORVANTE_TEST_MODULE_PATH);
  ASSERT_NE(module, nullptr);
  const struct {
    std::vector<const char*> names;
    int result;  // 0: nothing found
  } cases[] = {
      {{"module_first"}, 1},
      {{"missing", "module_second"}, 2},
      {{"module_second", "module_first"}, 2},
      {{"module_hidden"}, 0},
      {{"missing", nullptr}, 0},
      {{}, 0},
  };
  for (const auto& c : cases) {
    void* symbol = platform::find_module_symbol(module, c.names.data(), static_cast<int>(c.names.size()));
    if (c.result == 0) {
      EXPECT_EQ(symbol, nullptr);
    } else {
      ASSERT_NE(symbol, nullptr);
      EXPECT_EQ(call(symbol), c.result);
    }
  }
  platform::close_module(module);
}

TEST(ModuleLoader, BareNamesAreNeverSearchedFor) {
  // Even a name the system loader would find on its own is refused without a '/'.
  EXPECT_EQ(platform::open_module("libc.so.6"), nullptr);
  EXPECT_EQ(platform::open_module(fs::path(SORVANTE_TEST_MODULE_PATH).filename().c_str()), nullptr);
  EXPECT_EQ(platform::open_module(nullptr), nullptr);
  EXPECT_EQ(platform::open_module("/nonexistent/module.so"), nullptr);
  const char* names[] = {"module_first"};
  EXPECT_EQ(platform::find_module_symbol(nullptr, names, 1), nullptr);
  platform::close_module(nullptr);
}

TEST(ModuleLoader, RelativePathWithSlashIsTakenFromTheCurrentFolder) {
  const fs::path previous = fs::current_path();
  const fs::path module_path(SORVANTE_TEST_MODULE_PATH);
  fs::current_path(module_path.parent_path());
  platform::Module* module = platform::open_module(("./" + module_path.filename().string()).c_str());
  fs::current_path(previous);
  ASSERT_NE(module, nullptr);
  platform::close_module(module);
}

std::vector<char> bytes_of(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where the last byte a module's segments take from its file ends, read from its headers.
std::size_t end_of_segments(const std::vector<char>& module) {
  Elf64_Ehdr header;
  std::memcpy(&header, module.data(), sizeof(header));
  std::size_t end = 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    std::memcpy(&segment, module.data() + header.e_phoff + i * sizeof(segment), sizeof(segment));
    end = std::max<std::size_t>(end, segment.p_offset + segment.p_filesz);
  }
  return end;
}

// The loader maps the segments a module declares and writes to them: one cut short would fault
// inside it (a bus error) unless it is refused first. The sound module and the blur plug-in, cut
// at their first bytes, inside their segments and one byte before the segments' end, are
// refused; cut after the segments (the section table is not loaded) or whole, they load.
TEST(ModuleLoader, AModuleCutShortIsRefused) {
  const test_files::TempFolder folder;
  int files = 0;
  for (const char* original : {SORVANTE_SOUND_MODULE, SORVANTE_BLUR_MODULE}) {
    const std::vector<char> whole = bytes_of(original);
    ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr)) << original;
    const std::size_t end = end_of_segments(whole);
    ASSERT_GT(end, 8192u) << original;
    ASSERT_LT(end, whole.size()) << original;
    const struct {
      std::size_t length;
      bool loads;
    } cases[] = {{64, false},      {1000, false},    {6000, false}, {end / 2, false},
                 {end - 4096, false}, {end - 1, false}, {end, true},  {whole.size(), true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(original) + " cut to " + std::to_string(c.length));
      // A file of its own for each: a module the loader keeps must not change under it.
      const std::string path = folder / (std::to_string(++files) + ".so");
      std::ofstream(path, std::ios::binary)
          .write(whole.data(), static_cast<std::streamsize>(c.length));
      platform::Module* module = platform::open_module(path.c_str());
      EXPECT_EQ(module != nullptr, c.loads);
      platform::close_module(module);
    }
  }
}

// The loader would wait in open() for a writer to a FIFO; folders and devices are no modules.
TEST(ModuleLoader, OnlyARegularFileIsOpened) {
  const test_files::TempFolder folder;
  const std::string fifo = folder / "fifo.so";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  platform::Module* module = nullptr;
  EXPECT_TRUE(test_files::returns_without_a_writer(
      fifo, [&] { module = platform::open_module(fifo.c_str()); }));
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(platform::open_module(folder.path().c_str()), nullptr);
  EXPECT_EQ(platform::open_module("/dev/zero"), nullptr);
}

// Each damage of a built module would send the system loader into unmapped memory: done to the
// sound module and the blur plug-in, each is refused, from a file and from bytes, before the
// loader sees it. Undamaged, both load.
TEST(ModuleLoader, ADamagedModuleIsRefusedBeforeTheSystemLoaderSeesIt) {
  const test_files::TempFolder folder;
  int files = 0;
  for (const char* original : {SORVANTE_SOUND_MODULE, SORVANTE_BLUR_MODULE}) {
    const std::vector<char> read = bytes_of(original);
    const module_damage::Bytes whole(read.begin(), read.end());
    std::string problem;
    platform::Module* module = platform::open_module_bytes(whole.data(), whole.size(), "whole", &problem);
    EXPECT_NE(module, nullptr) << original << ": " << problem;
    platform::close_module(module);
    for (const module_damage::Damage& damage : module_damage::damages()) {
      SCOPED_TRACE(std::string(original) + ", " + damage.what);
      module_damage::Bytes bytes = whole;
      damage.apply(bytes);
      ASSERT_NE(bytes, whole);
      const std::string path = folder / (std::to_string(++files) + ".so");
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      EXPECT_EQ(platform::open_module(path.c_str()), nullptr);
      problem.clear();
      EXPECT_EQ(platform::open_module_bytes(bytes.data(), bytes.size(), "damaged", &problem), nullptr);
      if (damage.reason != nullptr) {
        EXPECT_EQ(problem, damage.reason);
      } else {
        EXPECT_FALSE(problem.empty());
      }
    }
  }
}

// The module is loaded from the bytes read when it was opened: its file cut short and written
// over afterwards leaves it working (mapped from the file, it would fault with a bus error).
TEST(ModuleLoader, AFileChangedAfterLoadingChangesNothing) {
  const test_files::TempFolder folder;
  const std::string path = folder / "module.so";
  const std::vector<char> whole = bytes_of(SORVANTE_TEST_MODULE_PATH);
  std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  platform::Module* module = platform::open_module(path.c_str());
  ASSERT_NE(module, nullptr);
  const char* first[] = {"module_first"};
  const char* second[] = {"module_second"};
  void* first_symbol = platform::find_module_symbol(module, first, 1);
  void* second_symbol = platform::find_module_symbol(module, second, 1);
  ASSERT_NE(first_symbol, nullptr);
  ASSERT_NE(second_symbol, nullptr);
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  EXPECT_EQ(call(first_symbol), 1);
  std::ofstream(path, std::ios::binary) << std::string(whole.size(), '\xCC');
  EXPECT_EQ(call(second_symbol), 2);
  EXPECT_EQ(call(first_symbol), 1);
  platform::close_module(module);
}

// A file too large to be any module of ours is refused before it is read.
TEST(ModuleLoader, AFileOverTheLimitIsNotRead) {
  const test_files::TempFolder folder;
  const std::string path = folder / "large.so";
  const std::vector<char> whole = bytes_of(SORVANTE_TEST_MODULE_PATH);
  std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(platform::MOST_MODULE_FILE_BYTES)), 0);
  platform::Module* module = platform::open_module(path.c_str());
  EXPECT_NE(module, nullptr);  // the section table is not loaded: what follows the segments is free
  platform::close_module(module);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(platform::MOST_MODULE_FILE_BYTES) + 1), 0);
  EXPECT_EQ(platform::open_module(path.c_str()), nullptr);
}

// Open descriptors of the process.
int open_descriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A module the system loader lets go once it is closed gives back its memory file, and the
// bytes in it, however many are opened and closed; one it keeps (as it keeps a C++ module with
// unique symbols) keeps its memory file open, so that no other file takes the number by which
// the loader knows it.
TEST(ModuleLoader, AModuleLetGoGivesBackItsMemoryFile) {
  const struct {
    const char* path;
    bool kept;
  } cases[] = {{SORVANTE_TEST_MODULE_PATH, false}, {SORVANTE_KEPT_TEST_MODULE_PATH, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int before = open_descriptors();
    constexpr int OPENED = 20;
    for (int i = 0; i < OPENED; ++i) {
      platform::Module* module = platform::open_module(c.path);
      ASSERT_NE(module, nullptr);
      const char* first[] = {"module_first"};
      ASSERT_NE(platform::find_module_symbol(module, first, 1), nullptr);
      platform::close_module(module);
    }
    EXPECT_EQ(open_descriptors(), before + (c.kept ? OPENED : 0));
  }
}

// A read of a module file that a test stands in: it hands out `pieces` bytes a call until
// `ends`, then 0 (the file cut short) or an error. Past `most` calls it fails, so that a reader
// that asks again for ever still ends.
struct StoodInRead {
  std::size_t pieces = 0;
  std::size_t ends = 0;
  int interrupted = 0;  // calls failed with EINTR first
  int calls = 0;
};
StoodInRead stood_in;

ssize_t stood_in_read(int fd, void* buffer, std::size_t size, off_t offset) {
  constexpr int MOST = 1000;
  if (++stood_in.calls > MOST) {
    errno = EIO;
    return -1;
  }
  if (stood_in.interrupted > 0) {
    --stood_in.interrupted;
    errno = EINTR;
    return -1;
  }
  const std::size_t at = static_cast<std::size_t>(offset);
  if (at >= stood_in.ends) return 0;
  const std::size_t length = std::min({size, stood_in.pieces, stood_in.ends - at});
  return ::pread(fd, buffer, length, offset);
}

// Reads that return fewer bytes than asked are read on from where they stopped; one that
// returns nothing before the size the file had when it was opened means it was cut short
// meanwhile, and it is no module. Either way the file is asked a bounded number of times.
TEST(ModuleLoader, AFileReadInPiecesOrCutShortWhileItIsRead) {
  const test_files::TempFolder folder;
  const std::string path = folder / "module.so";
  const std::vector<char> whole = bytes_of(SORVANTE_TEST_MODULE_PATH);
  std::ofstream(path, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  const std::size_t size = whole.size();
  const struct {
    const char* what;
    StoodInRead read;
    bool whole;
    int calls;
  } cases[] = {
      {"at once", {size, size, 0, 0}, true, 1},
      {"in halves", {size / 2 + 1, size, 0, 0}, true, 2},
      {"interrupted, then at once", {size, size, 2, 0}, true, 3},
      {"half, then nothing", {size / 2, size / 2, 0, 0}, false, 2},
      {"nothing", {size, 0, 0, 0}, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stood_in = c.read;
    std::vector<unsigned char> bytes;
    EXPECT_EQ(platform::read_module_file(path.c_str(), bytes, stood_in_read), c.whole);
    EXPECT_EQ(stood_in.calls, c.calls);
    if (c.whole) {
      EXPECT_EQ(bytes.size(), size);
      EXPECT_EQ(std::memcmp(bytes.data(), whole.data(), std::min(bytes.size(), size)), 0);
    }
  }
}

}  // namespace
