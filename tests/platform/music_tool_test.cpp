// The music tool: deterministic output of the asked length, and clear failures.

#include "tools/music/mp3_encoder.h"
#include "tests/temp_folder.h"
#include "tools/music/tune_synth.h"

#include <gtest/gtest.h>
#include <mpg123.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the tool with the given arguments (no shell); its exit status, -1 when it did not run.
int run_tool(std::vector<std::string> args) {
  // The tool's own path goes first as argv[0], and posix_spawn runs it directly, so an argument
  // holding spaces reaches the tool whole instead of being split by a shell.
  args.insert(args.begin(), SORVANTE_MUSIC_TOOL);
  std::vector<char*> argv;
  // The pointers point into the strings held by args, which live until waitpid returns, so argv
  // stays valid for the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  // A child ended by a signal gives -1 rather than a status, so a crash never passes for the
  // expected 0 or 1.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

Bytes read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

struct Decoded {
  long rate = 0;
  int channels = 0;
  int64_t frames = 0;
  bool ok = false;
};

Decoded decode(const std::string& path) {
  Decoded result;
  mpg123_init();
  mpg123_handle* handle = mpg123_new(nullptr, nullptr);
  if (handle == nullptr) return result;
  int encoding = 0;
  if (mpg123_open(handle, path.c_str()) == MPG123_OK &&
      mpg123_getformat(handle, &result.rate, &result.channels, &encoding) == MPG123_OK) {
    std::vector<unsigned char> buffer(65536);
    size_t done = 0;
    int status = MPG123_OK;
    int64_t bytes = 0;
    // Both a plain read and a format change count their bytes; the loop stops at the end of the
    // stream or at an error.
    while ((status = mpg123_read(handle, buffer.data(), buffer.size(), &done)) == MPG123_OK ||
           status == MPG123_NEW_FORMAT)
      bytes += static_cast<int64_t>(done);
    // The read that ended the loop may still have reported bytes, and they are counted here.
    bytes += static_cast<int64_t>(done);
    // Bytes become frames through the size of one sample times the channels: for example, 529200
    // bytes of stereo at 2 bytes a sample give 529200 / 4 = 132300 frames, three seconds at 44100.
    result.frames = bytes / (result.channels * mpg123_encsize(encoding));
    // Only a stream read to its end counts as decoded; an error part way leaves ok false.
    result.ok = status == MPG123_DONE;
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  return result;
}

TEST(MusicTool, SameArgumentsGiveTheSameBytes) {
  const test_files::TempFolder folder;
  const std::string first = folder / "music_first.mp3";
  const std::string second = folder / "music_second.mp3";
  ASSERT_EQ(run_tool({first, "4"}), 0);
  ASSERT_EQ(run_tool({second, "4"}), 0);
  const Bytes a = read_file(first);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, read_file(second));
}

TEST(MusicTool, OutputDecodesToTheAskedLengthAtItsRate) {
  const struct {
    const char* seconds;
    int64_t frames;
  } cases[] = {{"3", 3 * 44100}, {"2.5", 110250}, {nullptr, 70 * 44100}};
  const test_files::TempFolder folder;
  for (const auto& c : cases) {
    const std::string path = folder / "music_length.mp3";
    std::vector<std::string> args = {path};
    if (c.seconds != nullptr) args.push_back(c.seconds);
    ASSERT_EQ(run_tool(args), 0);
    const Decoded decoded = decode(path);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_EQ(decoded.frames, c.frames);
    // 128 kbit/s is 16000 bytes a second.
    const double seconds = static_cast<double>(c.frames) / 44100.0;
    // The allowance grows with length: for 3 seconds the expected 48000 bytes may be off by 1600 +
    // 2400 = 4000.
    EXPECT_NEAR(static_cast<double>(read_file(path).size()), 16000.0 * seconds, 1600.0 + 800.0 * seconds);
  }
}

TEST(MusicTool, BadArgumentsFail) {
  const test_files::TempFolder folder;
  const std::string path = folder / "music_bad.mp3";
  EXPECT_EQ(run_tool({}), 1);
  EXPECT_EQ(run_tool({path, "abc"}), 1);
  EXPECT_EQ(run_tool({path, "0"}), 1);
  EXPECT_EQ(run_tool({path, "5s"}), 1);
  EXPECT_EQ(run_tool({path, "-3"}), 1);
  // read_file gives an empty vector when the file cannot be opened, so this holds when none of the
  // refused runs left any bytes at the path.
  EXPECT_TRUE(read_file(path).empty());
  EXPECT_EQ(run_tool({"/nonexistent/folder/out.mp3", "1"}), 1);
}

TEST(TuneSynth, IsAudibleAndStartsAndEndsQuietly) {
  const std::vector<int16_t> pcm = music::synthesise_tune(12.0, 44100);
  // The samples are interleaved stereo: 12 × 44100 frames × 2 channels = 1058400 values.
  ASSERT_EQ(pcm.size(), size_t{12 * 44100 * 2});
  double energy = 0.0;
  int peak = 0;
  for (int16_t s : pcm) {
    energy += static_cast<double>(s) * s;
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  const double rms = std::sqrt(energy / static_cast<double>(pcm.size()));
  EXPECT_GT(rms, 1500.0);
  EXPECT_LT(peak, 32767);  // soft-clipped, never at the rail
  // Faded: the first and the last sample pairs are silent.
  EXPECT_EQ(pcm[0], 0);
  EXPECT_EQ(pcm[1], 0);
  EXPECT_LE(std::abs(static_cast<int>(pcm[pcm.size() - 1])), 200);
  EXPECT_TRUE(music::synthesise_tune(0.0, 44100).empty());
}

TEST(Mp3Encoder, RefusesBadChannelLayouts) {
  EXPECT_TRUE(music::encode_mp3(std::vector<int16_t>(1000), 44100, 3, 128).empty());
  // An odd count of samples cannot split into stereo frames, while the same 1001 samples are
  // accepted as mono.
  EXPECT_TRUE(music::encode_mp3(std::vector<int16_t>(1001), 44100, 2, 128).empty());
  EXPECT_FALSE(music::encode_mp3(std::vector<int16_t>(1001), 44100, 1, 128).empty());
}

}  // namespace
