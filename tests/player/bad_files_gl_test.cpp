// Bad files beside the real executable, run unattended as a child process: each ends at once
// with its message and exit code, never with a crash or a wait, and an export that fails
// leaves no part of a file behind.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace {

namespace fs = std::filesystem;
using player_test::DemoRun;
using player_test::TempDir;

// Runs that end before playback take about a second, now and then ten on a busy machine; a
// player that waits is stopped here. (The open functions' own tests see a wait in seconds.)
constexpr int QUICK_END_SECONDS = 20;

// A file placed in the run's folder: a copy of `source`, its first `length` bytes, or a FIFO.
struct Placed {
  std::string name;
  const char* source;  // null: a FIFO
  std::size_t length;  // 0: whole
};

Placed whole(const char* name, const char* source) { return {name, source, 0}; }
Placed cut(const char* name, const char* source, std::size_t length) {
  return {name, source, length};
}
Placed fifo(const char* name) { return {name, nullptr, 0}; }

bool place(const TempDir& dir, const Placed& file) {
  const std::string path = dir / file.name;
  fs::create_directories(fs::path(path).parent_path());
  if (file.source == nullptr) return ::mkfifo(path.c_str(), 0600) == 0;
  std::vector<uint8_t> bytes = player_test::read_file(file.source);
  if (file.length > 0) {
    if (bytes.size() <= file.length) return false;
    bytes.resize(file.length);
  }
  return player_test::write_file(path, bytes);
}

// The texts are found in this order in the output.
void expect_said_in_order(const std::string& output, const std::vector<std::string>& said) {
  std::size_t from = 0;
  for (const std::string& text : said) {
    const std::size_t at = output.find(text, from);
    ASSERT_NE(at, std::string::npos) << "\"" << text << "\" not said in order in:\n" << output;
    from = at + text.size();
  }
}

const char* const SOUND = SORVANTE_SOUND_MODULE;
const char* const BLUR = SORVANTE_BLUR_MODULE;
const char* const MUSIC = SORVANTE_RESOURCE_DIR "/music.mp3";

TEST(BadFiles, EachEndsAtOnceWithItsMessage) {
  const struct {
    const char* what;
    const char* argument;
    std::vector<Placed> files;
    int code;
    std::vector<std::string> said;
  } cases[] = {
      // The system loader would map the segments the headers declare past the file's end, and
      // fault touching them.
      {"sound library cut short", "/sd", {cut("fmod.dll", SOUND, 20000)}, 1,
       {"Fatal Error: fmod.dll failed to be loaded."}},
      {"blur module cut short", "/sd",
       {whole("fmod.dll", SOUND), cut("blurplugin.dll", BLUR, 100000)}, 1,
       {"Fatal Error: blurplugin.dll failed to be loaded."}},
      // The plug-in folder is scanned before the sound library is loaded.
      {"plug-in cut short", "/sd", {cut("plugins/blur.so", BLUR, 60000)}, 1,
       {"Loading plugin blur.so...\nFailed.\n", "Fatal Error: fmod.dll failed to be loaded."}},
      // Each open would wait for a writer.
      {"sound library a FIFO", "/sd", {fifo("fmod.dll")}, 1,
       {"Fatal Error: fmod.dll failed to be loaded."}},
      {"blur module a FIFO", "/sd", {whole("fmod.dll", SOUND), fifo("blurplugin.dll")}, 1,
       {"Fatal Error: blurplugin.dll failed to be loaded."}},
      {"music a FIFO", "/sm", {fifo("music.mp3")}, 10, {"Fatal Error: loading music failed."}},
      {"document a FIFO", "/sm", {whole("music.mp3", MUSIC), fifo("demo.dmo")}, 10,
       {"Load Error: Cannot open file for input.", "Fatal Error: loading demo failed."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string demo = player_test::install_demo(dir);
    for (const Placed& file : c.files) ASSERT_TRUE(place(dir, file)) << file.name;
    const DemoRun run = player_test::run_demo(dir, demo, {c.argument}, dir.path(), {},
                                              QUICK_END_SECONDS);
    EXPECT_EQ(run.code, c.code) << run.output;
    expect_said_in_order(run.output, c.said);
  }
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// No file may grow past the limit, as on a disk with that much room: a write past it fails.
// Whatever is written is whole, and a file the export was to replace stays as it was.
TEST(BadFiles, AnExportThatFailsLeavesNoPartOfAFile) {
  const std::vector<uint8_t> old_bytes(400000, 'o');
  const struct {
    const char* argument;
    off_t limit;
    std::vector<std::string> old_files;  // there before the export, holding old_bytes
    const char* said;
    // What the program's folder holds after it, beside the program: a file and what it holds
    // (null: old_bytes).
    std::vector<std::pair<std::string, const char*>> after;
  } cases[] = {
      // fmod.dll fits, blurplugin.dll does not.
      {"/ed", 300000, {}, "Fatal Error: blurplugin.dll failed to be exported.",
       {{"fmod.dll", SOUND}}},
      {"/ed", 300000, {"fmod.dll", "blurplugin.dll"},
       "Fatal Error: blurplugin.dll failed to be exported.",
       {{"blurplugin.dll", nullptr}, {"fmod.dll", SOUND}}},
      // The document does not fit; the music is not written after it.
      {"/em", 500000, {"demo.dmo"}, "Fatal Error: demo failed to be exported.",
       {{"demo.dmo", nullptr}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.argument) + " with " + std::to_string(c.old_files.size()) +
                 " files there before");
    TempDir program;
    TempDir elsewhere;
    const std::string demo = player_test::install_demo(program);
    for (const std::string& name : c.old_files) {
      ASSERT_TRUE(player_test::write_file(program / name, old_bytes));
    }
    player_test::ChildProcess child;
    child.limit_file_size(c.limit);
    ASSERT_TRUE(child.start({demo, c.argument}, elsewhere.path(),
                            player_test::unattended_env(elsewhere.path())));
    EXPECT_EQ(child.wait(QUICK_END_SECONDS), 1) << child.output();
    EXPECT_NE(child.output().find(c.said), std::string::npos) << child.output();
    std::vector<std::string> expected{"demo"};
    for (const auto& [name, source] : c.after) {
      expected.push_back(name);
      const std::vector<uint8_t> bytes = player_test::read_file(program / name);
      EXPECT_TRUE(bytes == (source != nullptr ? player_test::read_file(source) : old_bytes))
          << name << " holds " << bytes.size() << " bytes";
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(program.path()), expected);
  }
}

// Music past 256 MB is refused before it is read, however large: a sparse file of 4 GB ends
// the run at once with the music's message, where reading it whole took the player past 4 GB.
// One byte past the limit is refused as 4 GB is; that a file at the limit is read is the
// platform test's.
TEST(BadFiles, MusicLargerThanTheLimitIsRefusedBeforeItIsRead) {
  for (const off_t size : {(off_t{256} << 20) + 1, off_t{1} << 32}) {
    SCOPED_TRACE(size);
    TempDir dir;
    const std::string demo = player_test::install_demo(dir);
    const std::string music = dir / "music.mp3";
    const int fd = ::open(music.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    const DemoRun run = player_test::run_demo(dir, demo, {"/sm"}, dir.path(), {},
                                              QUICK_END_SECONDS);
    EXPECT_EQ(run.code, 10) << run.output;
    expect_said_in_order(run.output, {"Fatal Error: loading music failed."});
  }
}

}  // namespace
