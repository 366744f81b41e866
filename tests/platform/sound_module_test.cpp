// The sound module across its boundary: loaded by path as the player loads it, driven only
// through its exported entry points, with MP3s made in code.

#include "tests/sound_module_calls.h"
#include "tests/temp_folder.h"
#include "tools/music/mp3_encoder.h"
#include "tools/music/tune_synth.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr unsigned int kMemoryMode = 0x802B;  // as the player opens its music block
constexpr unsigned int kFileMode = 0x2B;

// The module the build made, bound once for the program.
const sound_module_test::SoundModuleCalls& api() {
  return sound_module_test::sound_module_calls(SORVANTE_SOUND_MODULE);
}

const Bytes& tune(int seconds) {
  static std::vector<Bytes> cache(8);
  Bytes& mp3 = cache.at(static_cast<size_t>(seconds));
  if (mp3.empty()) mp3 = music::encode_mp3(music::synthesise_tune(seconds, 44100), 44100, 2, 128);
  return mp3;
}

// Two seconds of a 440 Hz tone, mono at 22050 Hz: the mixer has to convert rate and channels.
const Bytes& mono_tone() {
  static const Bytes mp3 = [] {
    std::vector<int16_t> pcm(2 * 22050);
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440.0 * i / 22050.0));
    return music::encode_mp3(pcm, 22050, 1, 64);
  }();
  return mp3;
}

Bytes noise_bytes(size_t count, uint32_t seed) {
  Bytes bytes(count);
  for (uint8_t& b : bytes) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
  return bytes;
}

const char* as_data(const Bytes& bytes) { return reinterpret_cast<const char*>(bytes.data()); }
int size_of(const Bytes& bytes) { return static_cast<int>(bytes.size()); }

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using SteadyClock = std::chrono::steady_clock;

// How long a test waits for the output to come somewhere: far beyond what it takes on a busy
// machine, so that only a stream that never gets there fails.
constexpr int64_t kPatienceMs = 60000;

int64_t elapsed_ms(SteadyClock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

// When a call ran, by the steady clock read just before and just after it. A sleep says only
// how long a thread asked to wait at least; on a busy machine (the sanitizer pass runs the
// tests side by side) it may wait far longer, so how far a position may have come is bounded
// by these readings, never by sleeps.
struct Moment {
  SteadyClock::time_point before;
  SteadyClock::time_point after;
};

template <typename Call>
auto timed(Moment* at, Call call) {
  at->before = SteadyClock::now();
  auto result = call();
  at->after = SteadyClock::now();
  return result;
}

int64_t ms_between(SteadyClock::time_point from, SteadyClock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The position read at `reading` by a stream that was at `base` ms at `from` (a play or a seek)
// and has played since: no more than the most time that can have passed between the two calls,
// plus `ahead` for the rounding of the output's buffer timing; and at least `at_least` ms on
// from `base` (what the test waited for), unless the stream has reached its end (`end` ms or a
// little more) by then. The lower bound is not taken from the clock or from sleeps: on a busy
// machine the output thread waits for its turn too, and its position may then lag the clock by
// more than any latency, so a test waits until the position has come so far.
void expect_played(int position, int base, const Moment& from, const Moment& reading, int ahead,
                   int at_least, int end, const char* what = "") {
  const int64_t most = ms_between(from.before, reading.after);
  EXPECT_LE(position, base + most + ahead) << what << " (at most " << most << " ms passed)";
  EXPECT_GE(position, std::min(end, base + at_least)) << what;
}

// Waits by the clock until the stream's position has come to `ms` or past it, up to a deadline
// far beyond a busy machine's (where the output's thread may wait its turn for long); returns
// the position, with when it was read in `at`.
int wait_for_position(FSOUND_STREAM* stream, int ms, Moment* at) {
  const auto begin = SteadyClock::now();
  for (;;) {
    const int time = timed(at, [&] { return api().get_time(stream); });
    if (time >= ms || elapsed_ms(begin) > kPatienceMs) return time;
    sleep_ms(5);
  }
}

// Where a tune of `seconds` may end: the encoder's last frame can stop a little short.
int tune_end(int seconds) { return seconds * 1000 - 50; }

// A file of the folder's: its name is the test's own, the folder this run's own.
std::string write_temp(const test_files::TempFolder& folder, const std::string& name,
                       const Bytes& bytes) {
  const std::string path = folder / name;
  std::ofstream(path, std::ios::binary).write(as_data(bytes), size_of(bytes));
  return path;
}

// Names of the symbols the module's dynamic symbol table defines.
std::set<std::string> exported_names(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const Bytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::set<std::string> names;
  if (image.size() < sizeof(Elf64_Ehdr)) return names;
  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  const auto section = [&](size_t index) {
    Elf64_Shdr s{};
    const size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (at + sizeof s <= image.size()) std::memcpy(&s, image.data() + at, sizeof s);
    return s;
  };
  for (size_t i = 0; i < header.e_shnum; ++i) {
    const Elf64_Shdr symbols = section(i);
    if (symbols.sh_type != SHT_DYNSYM) continue;
    const Elf64_Shdr strings = section(symbols.sh_link);
    for (size_t at = symbols.sh_offset; at + sizeof(Elf64_Sym) <= symbols.sh_offset + symbols.sh_size;
         at += sizeof(Elf64_Sym)) {
      Elf64_Sym symbol;
      std::memcpy(&symbol, image.data() + at, sizeof symbol);
      const int binding = ELF64_ST_BIND(symbol.st_info);
      if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
      names.insert(reinterpret_cast<const char*>(image.data() + strings.sh_offset + symbol.st_name));
    }
  }
  return names;
}

class SoundModule : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_NE(api().module, nullptr);
    ASSERT_NE(api().init, nullptr);
    ASSERT_EQ(api().init(44100, 32, 0), 1) << "error " << api().get_error();
    ASSERT_EQ(api().get_error(), FSOUND_ERR_NONE);
  }
  void TearDown() override {
    if (api().close != nullptr) api().close();
  }

  FSOUND_STREAM* open_memory(const Bytes& mp3) {
    return api().open(as_data(mp3), kMemoryMode, 0, size_of(mp3));
  }
  // Starts a stream as the player does: position 0, a free channel, full stereo. `started_`
  // holds when the play call ran.
  int start(FSOUND_STREAM* stream) {
    EXPECT_EQ(api().set_time(stream, 0), 1);
    const int channel = timed(&started_, [&] { return api().play(FSOUND_FREE, stream); });
    EXPECT_GE(channel, 0);
    EXPECT_EQ(api().set_pan(channel, FSOUND_STEREOPAN), 1);
    return channel;
  }
  // The stream's position, with when it was read in `at`.
  int time_at(FSOUND_STREAM* stream, Moment* at) {
    return timed(at, [&] { return api().get_time(stream); });
  }

  // Waits until the position has stopped moving (the end of what decodes); returns it.
  int settle(FSOUND_STREAM* stream, int limit_ms) {
    int last = api().get_time(stream);
    const auto begin = std::chrono::steady_clock::now();
    while (elapsed_ms(begin) < limit_ms) {
      sleep_ms(150);
      const int now = api().get_time(stream);
      if (now == last) return now;
      last = now;
    }
    return -1;
  }

  Moment started_;
};

TEST(SoundModuleExports, OnlyTheEntryPointsAreExported) {
  const std::set<std::string> expected = {
      "FSOUND_Close",         "FSOUND_GetError",       "FSOUND_Init",
      "FSOUND_SetBufferSize", "FSOUND_SetOutput",      "FSOUND_SetPan",
      "FSOUND_Stream_Close",  "FSOUND_Stream_GetTime", "FSOUND_Stream_Open",
      "FSOUND_Stream_Play",   "FSOUND_Stream_SetTime", "FSOUND_Stream_Stop"};
  EXPECT_EQ(exported_names(SORVANTE_SOUND_MODULE), expected);
}

TEST(SoundModuleInit, FailsCleanlyWithoutAUsableAudioDriver) {
  ASSERT_NE(api().module, nullptr);
  ::setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
  EXPECT_EQ(api().init(44100, 32, 0), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INIT);
  // Nothing is half open: streams are refused, and a working driver initialises afterwards.
  EXPECT_EQ(api().open(as_data(tune(1)), kMemoryMode, 0, size_of(tune(1))), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_UNINITIALIZED);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(api().init(44100, 32, 0), 1);
  api().close();
}

TEST(SoundModuleInit, RejectsBadArgumentsAndCallsBeforeInit) {
  ASSERT_NE(api().module, nullptr);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(api().init(44100, 0, 0), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().init(100, 32, 0), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().set_pan(0, 128), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_UNINITIALIZED);
  EXPECT_EQ(api().get_time(nullptr), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  api().close();  // harmless when nothing is open
  EXPECT_EQ(api().set_output(FSOUND_OUTPUT_DSOUND), 1);
  EXPECT_EQ(api().set_buffer_size(50), 1);
  EXPECT_EQ(api().set_buffer_size(0), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, SettingsAndSecondInitAreRefusedWhileOpen) {
  EXPECT_EQ(api().init(44100, 32, 0), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_BUSY);
  EXPECT_EQ(api().set_output(FSOUND_OUTPUT_DSOUND), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_BUSY);
  EXPECT_EQ(api().set_buffer_size(50), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_BUSY);
  api().close();
  EXPECT_EQ(api().init(48000, 4, 0), 1);
}

TEST_F(SoundModule, MemoryStreamClockFollowsWhatIsPlayed) {
  FSOUND_STREAM* stream = open_memory(tune(3));
  ASSERT_NE(stream, nullptr) << "error " << api().get_error();
  EXPECT_EQ(start(stream), 0);
  int last = 0;
  Moment read;
  const auto begin = SteadyClock::now();
  // Read often until it has played 700 ms (by the clock, with a deadline a busy machine keeps).
  while (last < 700 && elapsed_ms(begin) < kPatienceMs) {
    const int time = time_at(stream, &read);
    EXPECT_GE(time, last);
    // The position is what has been played: it only moves on, and never ahead of the steady
    // clock by more than the rounding of the output's buffer timing.
    expect_played(time, 0, started_, read, 40, 0, tune_end(3));
    last = time;
    sleep_ms(15);
  }
  EXPECT_GE(last, 700);
  EXPECT_LT(last, 3000);
  EXPECT_EQ(api().stop(stream), 1);
  EXPECT_EQ(api().close_stream(stream), 1);
}

TEST(SoundModuleBuffer, ClockIsWhatIsPlayedNotWhatIsDecodedAhead) {
  // With a long output buffer, a clock that counted decoded frames would run a buffer ahead.
  ASSERT_NE(api().module, nullptr);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(api().set_buffer_size(500), 1);
  ASSERT_EQ(api().init(44100, 32, 0), 1);
  FSOUND_STREAM* stream = api().open(as_data(tune(3)), kMemoryMode, 0, size_of(tune(3)));
  ASSERT_NE(stream, nullptr);
  Moment played;
  ASSERT_EQ(timed(&played, [&] { return api().play(FSOUND_FREE, stream); }), 0);
  for (int i = 0; i < 10; ++i) {
    sleep_ms(60);
    Moment read;
    const int time = timed(&read, [&] { return api().get_time(stream); });
    // Sound starts at the next buffer boundary, up to one buffer (372 ms) after the call.
    expect_played(time, 0, played, read, 40, 0, tune_end(3));
  }
  // It moves on, and stays behind the clock.
  Moment read;
  const int time = wait_for_position(stream, 600, &read);
  expect_played(time, 0, played, read, 40, 600, tune_end(3));
  api().close();
  ASSERT_EQ(api().set_buffer_size(25), 1);
}

TEST_F(SoundModule, FileStreamOpensAndPlays) {
  const test_files::TempFolder folder;
  const std::string path = write_temp(folder, "sound_module_tune.mp3", tune(2));
  FSOUND_STREAM* stream = api().open(path.c_str(), kFileMode, 0, 0);
  ASSERT_NE(stream, nullptr) << "error " << api().get_error();
  start(stream);
  Moment read;
  const int time = wait_for_position(stream, 100, &read);
  expect_played(time, 0, started_, read, 100, 100, tune_end(2));
  EXPECT_EQ(api().close_stream(stream), 1);
  std::remove(path.c_str());
}

TEST_F(SoundModule, FileErrorsAreReported) {
  EXPECT_EQ(api().open("/nonexistent/folder/music.mp3", kFileMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_NOTFOUND);
  EXPECT_EQ(api().open(::testing::TempDir().c_str(), kFileMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_BAD);
  const test_files::TempFolder folder;
  const std::string path = write_temp(folder, "sound_module_noise.mp3", noise_bytes(20000, 7));
  EXPECT_EQ(api().open(path.c_str(), kFileMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_FORMAT);
  EXPECT_EQ(api().open(path.c_str(), kFileMode, 30000, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  std::remove(path.c_str());
}

TEST_F(SoundModule, DataThatIsNotMp3FailsToOpen) {
  const Bytes id3_then_noise = [] {
    Bytes b = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10};
    const Bytes rest = noise_bytes(30000, 99);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
  }();
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"noise", noise_bytes(65536, 1)},
      {"zeros", Bytes(65536, 0)},
      {"id3 header then noise", id3_then_noise},
      {"one byte", Bytes(1, 0xFF)},
      {"text", Bytes(std::begin("not an mp3 at all"), std::end("not an mp3 at all"))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(api().open(as_data(c.data), kMemoryMode, 0, size_of(c.data)), nullptr) << c.what;
    EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_FORMAT) << c.what;
  }
  EXPECT_EQ(api().open(nullptr, kMemoryMode, 0, 100), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().open(as_data(tune(1)), kMemoryMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().open(as_data(tune(1)), kMemoryMode, -1, 100), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, OffsetAndLengthSelectPartOfABlock) {
  Bytes block = noise_bytes(5000, 3);
  block.insert(block.end(), tune(1).begin(), tune(1).end());
  FSOUND_STREAM* stream =
      api().open(as_data(block), kMemoryMode, 5000, size_of(block));
  ASSERT_NE(stream, nullptr) << "error " << api().get_error();
  EXPECT_EQ(api().set_time(stream, 990), 1);
  EXPECT_EQ(api().set_time(stream, 1100), 0);  // the stream is one second long
  EXPECT_EQ(api().open(as_data(block), kMemoryMode, size_of(block), size_of(block)), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, SetTimeSeeks) {
  FSOUND_STREAM* stream = open_memory(tune(3));
  ASSERT_NE(stream, nullptr);
  start(stream);
  sleep_ms(100);
  Moment seek;
  Moment read;
  EXPECT_EQ(timed(&seek, [&] { return api().set_time(stream, 2000); }), 1);
  const int after_seek = time_at(stream, &read);
  expect_played(after_seek, 2000, seek, read, 60, 0, tune_end(3), "right after the seek");
  const int later = wait_for_position(stream, 2080, &read);
  expect_played(later, 2000, seek, read, 60, 80, tune_end(3), "after the seek");
  EXPECT_EQ(timed(&seek, [&] { return api().set_time(stream, 500); }), 1);  // back as well
  const int back = time_at(stream, &read);
  expect_played(back, 500, seek, read, 60, 0, tune_end(3), "after the seek back");
  EXPECT_EQ(api().set_time(stream, 4000), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().set_time(stream, -1), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, StreamStopsAtItsEndAndPlaysAgainFromTheStart) {
  FSOUND_STREAM* stream = open_memory(tune(1));
  ASSERT_NE(stream, nullptr);
  start(stream);
  Moment read;
  wait_for_position(stream, 950, &read);
  const int end = settle(stream, kPatienceMs);
  EXPECT_GE(end, 950);
  EXPECT_LE(end, 1000);
  Moment played;
  EXPECT_EQ(timed(&played, [&] { return api().play(FSOUND_FREE, stream); }), 0);
  sleep_ms(100);
  expect_played(time_at(stream, &read), 0, played, read, 300, 0, tune_end(1), "played again");
}

TEST_F(SoundModule, StopHoldsThePositionAndPlayContinues) {
  FSOUND_STREAM* stream = open_memory(tune(3));
  ASSERT_NE(stream, nullptr);
  start(stream);
  Moment read;
  wait_for_position(stream, 100, &read);
  Moment stop;
  EXPECT_EQ(timed(&stop, [&] { return api().stop(stream); }), 1);
  const int stopped = api().get_time(stream);
  expect_played(stopped, 0, started_, stop, 40, 100, tune_end(3), "stopped");
  sleep_ms(200);
  EXPECT_EQ(api().get_time(stream), stopped);
  Moment played;
  EXPECT_EQ(timed(&played, [&] { return api().play(FSOUND_FREE, stream); }), 0);
  // It goes on from where it stood, not from the start, and plays on.
  expect_played(time_at(stream, &read), stopped, played, read, 60, 0, tune_end(3), "resumed");
  const int resumed = wait_for_position(stream, stopped + 80, &read);
  expect_played(resumed, stopped, played, read, 60, 80, tune_end(3), "played on");
}

TEST_F(SoundModule, ClosedHandlesAreRefused) {
  FSOUND_STREAM* stream = open_memory(tune(1));
  ASSERT_NE(stream, nullptr);
  start(stream);
  EXPECT_EQ(api().close_stream(stream), 1);
  EXPECT_EQ(api().close_stream(stream), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().get_time(stream), 0);
  EXPECT_EQ(api().play(FSOUND_FREE, stream), -1);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);

  // Closing the library closes what is still open, playing or not.
  FSOUND_STREAM* playing = open_memory(tune(1));
  ASSERT_NE(playing, nullptr);
  start(playing);
  sleep_ms(50);
  api().close();
  ASSERT_EQ(api().init(44100, 32, 0), 1);
  EXPECT_EQ(api().stop(playing), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, DamagedStreamsPlayWhatDecodes) {
  const Bytes& whole = tune(2);
  const Bytes truncated(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 5));
  Bytes scribbled = whole;
  const Bytes noise = noise_bytes(3000, 11);
  std::copy(noise.begin(), noise.end(), scribbled.begin() + static_cast<long>(scribbled.size() / 2));
  const struct {
    const char* what;
    const Bytes* data;
    int most_ms;
  } cases[] = {{"truncated", &truncated, 1000}, {"scribbled", &scribbled, 2000}};
  for (const auto& c : cases) {
    FSOUND_STREAM* stream = open_memory(*c.data);
    ASSERT_NE(stream, nullptr) << c.what << " error " << api().get_error();
    EXPECT_EQ(api().set_time(stream, 0), 1);
    ASSERT_GE(api().play(FSOUND_FREE, stream), 0) << c.what;
    Moment read;
    wait_for_position(stream, c.most_ms / 2 + 1, &read);
    const int end = settle(stream, kPatienceMs);
    EXPECT_GT(end, c.most_ms / 2) << c.what;
    EXPECT_LE(end, c.most_ms) << c.what;
    EXPECT_EQ(api().close_stream(stream), 1);
  }
}

TEST_F(SoundModule, OtherRatesAndMonoKeepTime) {
  FSOUND_STREAM* stream = open_memory(mono_tone());
  ASSERT_NE(stream, nullptr) << "error " << api().get_error();
  EXPECT_EQ(api().set_time(stream, 1990), 1);
  EXPECT_EQ(api().set_time(stream, 2100), 0);
  start(stream);
  // No further than the time passed once it has come some way, and it plays to the end of
  // the tone's two seconds, not to a half or a double of them.
  Moment read;
  const int time = wait_for_position(stream, 1000, &read);
  expect_played(time, 0, started_, read, 50, 1000, 2000 - 50);
  // Near the end before it is taken to have stopped: the output's thread held up on a busy
  // machine would look like an end.
  wait_for_position(stream, 2000 - 50, &read);
  const int end = settle(stream, kPatienceMs);
  EXPECT_GE(end, 2000 - 50);
  EXPECT_LE(end, 2000);
}

TEST_F(SoundModule, PanChecksChannelAndValue) {
  EXPECT_EQ(api().set_pan(0, FSOUND_STEREOPAN), 1);
  EXPECT_EQ(api().set_pan(31, 0), 1);
  EXPECT_EQ(api().set_pan(FSOUND_ALL, 255), 1);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_NONE);
  const struct {
    int channel, pan;
  } refused[] = {{32, 128}, {-2, 128}, {0, 256}, {0, -2}};
  for (const auto& r : refused) {
    EXPECT_EQ(api().set_pan(r.channel, r.pan), 0) << r.channel << ", " << r.pan;
    EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  }
}

TEST_F(SoundModule, ChannelsRunOutAndCanBeTakenOver) {
  api().close();
  ASSERT_EQ(api().init(44100, 1, 0), 1);
  FSOUND_STREAM* first = open_memory(tune(3));
  FSOUND_STREAM* second = open_memory(tune(3));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(api().play(FSOUND_FREE, first), 0);
  EXPECT_EQ(api().play(FSOUND_FREE, second), -1);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_CHANNEL_ALLOC);
  EXPECT_EQ(api().play(1, second), -1);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  sleep_ms(200);
  // Playing on a busy channel stops what was there; the first stream keeps its place.
  Moment played;
  EXPECT_EQ(timed(&played, [&] { return api().play(0, second); }), 0);
  const int held = api().get_time(first);
  sleep_ms(150);
  EXPECT_EQ(api().get_time(first), held);
  Moment read;
  const int time = wait_for_position(second, 50, &read);
  expect_played(time, 0, played, read, 40, 50, tune_end(3), "the second stream");
}

}  // namespace
