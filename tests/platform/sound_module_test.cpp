// The sound module across its boundary: loaded by path as the player loads it, driven only
// through its exported entry points, with MP3s made in code.

#include "platform/module_loader.h"
#include "platform/sound_module/sound_api.h"
#include "tools/music/mp3_encoder.h"
#include "tools/music/tune_synth.h"

#include <elf.h>
#include <gtest/gtest.h>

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

struct SoundApi {
  platform::Module* module = nullptr;
  FSOUND_SetOutput_fn set_output = nullptr;
  FSOUND_SetBufferSize_fn set_buffer_size = nullptr;
  FSOUND_Init_fn init = nullptr;
  FSOUND_Close_fn close = nullptr;
  FSOUND_GetError_fn get_error = nullptr;
  FSOUND_Stream_Open_fn open = nullptr;
  FSOUND_Stream_Play_fn play = nullptr;
  FSOUND_Stream_Stop_fn stop = nullptr;
  FSOUND_Stream_Close_fn close_stream = nullptr;
  FSOUND_Stream_SetTime_fn set_time = nullptr;
  FSOUND_Stream_GetTime_fn get_time = nullptr;
  FSOUND_SetPan_fn set_pan = nullptr;
};

template <typename T>
void bind(platform::Module* module, const char* name, T* slot) {
  *slot = reinterpret_cast<T>(platform::find_module_symbol(module, &name, 1));
}

const SoundApi& api() {
  static const SoundApi loaded = [] {
    SoundApi a;
    a.module = platform::open_module(SORVANTE_SOUND_MODULE);
    if (a.module == nullptr) return a;
    bind(a.module, "FSOUND_SetOutput", &a.set_output);
    bind(a.module, "FSOUND_SetBufferSize", &a.set_buffer_size);
    bind(a.module, "FSOUND_Init", &a.init);
    bind(a.module, "FSOUND_Close", &a.close);
    bind(a.module, "FSOUND_GetError", &a.get_error);
    bind(a.module, "FSOUND_Stream_Open", &a.open);
    bind(a.module, "FSOUND_Stream_Play", &a.play);
    bind(a.module, "FSOUND_Stream_Stop", &a.stop);
    bind(a.module, "FSOUND_Stream_Close", &a.close_stream);
    bind(a.module, "FSOUND_Stream_SetTime", &a.set_time);
    bind(a.module, "FSOUND_Stream_GetTime", &a.get_time);
    bind(a.module, "FSOUND_SetPan", &a.set_pan);
    return a;
  }();
  return loaded;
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

int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

std::string write_temp(const std::string& name, const Bytes& bytes) {
  const std::string path = ::testing::TempDir() + name;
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
  // Starts a stream as the player does: position 0, a free channel, full stereo.
  int start(FSOUND_STREAM* stream) {
    EXPECT_EQ(api().set_time(stream, 0), 1);
    const int channel = api().play(FSOUND_FREE, stream);
    EXPECT_GE(channel, 0);
    EXPECT_EQ(api().set_pan(channel, FSOUND_STEREOPAN), 1);
    return channel;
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
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_EQ(start(stream), 0);
  int last = 0;
  while (elapsed_ms(begin) < 700) {
    const int time = api().get_time(stream);
    const int64_t wall = elapsed_ms(begin);
    EXPECT_GE(time, last);
    // The position is what has been played: never ahead of the wall clock by more than the
    // rounding of the output's buffer timing.
    EXPECT_LE(time, wall + 40);
    last = time;
    sleep_ms(15);
  }
  EXPECT_GE(last, 700 - 250);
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
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(api().play(FSOUND_FREE, stream), 0);
  for (int i = 0; i < 10; ++i) {
    sleep_ms(60);
    const int time = api().get_time(stream);
    EXPECT_LE(time, elapsed_ms(begin) + 40);
    // Sound starts at the next buffer boundary, up to one buffer (372 ms) after the call.
    EXPECT_GE(time, elapsed_ms(begin) - 372 - 150);
  }
  api().close();
  ASSERT_EQ(api().set_buffer_size(25), 1);
}

TEST_F(SoundModule, FileStreamOpensAndPlays) {
  const std::string path = write_temp("sound_module_tune.mp3", tune(2));
  FSOUND_STREAM* stream = api().open(path.c_str(), kFileMode, 0, 0);
  ASSERT_NE(stream, nullptr) << "error " << api().get_error();
  start(stream);
  sleep_ms(300);
  const int time = api().get_time(stream);
  EXPECT_GT(time, 100);
  EXPECT_LE(time, 400);
  EXPECT_EQ(api().close_stream(stream), 1);
  std::remove(path.c_str());
}

TEST_F(SoundModule, FileErrorsAreReported) {
  EXPECT_EQ(api().open("/nonexistent/folder/music.mp3", kFileMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_NOTFOUND);
  EXPECT_EQ(api().open(::testing::TempDir().c_str(), kFileMode, 0, 0), nullptr);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_FILE_BAD);
  const std::string path = write_temp("sound_module_noise.mp3", noise_bytes(20000, 7));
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
  EXPECT_EQ(api().set_time(stream, 2000), 1);
  const int after_seek = api().get_time(stream);
  EXPECT_GE(after_seek, 2000);
  EXPECT_LE(after_seek, 2060);
  sleep_ms(200);
  const int later = api().get_time(stream);
  EXPECT_GE(later, 2080);
  EXPECT_LE(later, 2260);
  EXPECT_EQ(api().set_time(stream, 500), 1);  // back as well as forward
  EXPECT_LE(api().get_time(stream), 560);
  EXPECT_EQ(api().set_time(stream, 4000), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
  EXPECT_EQ(api().set_time(stream, -1), 0);
  EXPECT_EQ(api().get_error(), FSOUND_ERR_INVALID_PARAM);
}

TEST_F(SoundModule, StreamStopsAtItsEndAndPlaysAgainFromTheStart) {
  FSOUND_STREAM* stream = open_memory(tune(1));
  ASSERT_NE(stream, nullptr);
  start(stream);
  sleep_ms(1000);
  const int end = settle(stream, 1500);
  EXPECT_GE(end, 950);
  EXPECT_LE(end, 1000);
  EXPECT_EQ(api().play(FSOUND_FREE, stream), 0);
  sleep_ms(100);
  EXPECT_LT(api().get_time(stream), 400);
}

TEST_F(SoundModule, StopHoldsThePositionAndPlayContinues) {
  FSOUND_STREAM* stream = open_memory(tune(3));
  ASSERT_NE(stream, nullptr);
  start(stream);
  sleep_ms(300);
  EXPECT_EQ(api().stop(stream), 1);
  const int stopped = api().get_time(stream);
  EXPECT_GT(stopped, 100);
  sleep_ms(200);
  EXPECT_EQ(api().get_time(stream), stopped);
  EXPECT_EQ(api().play(FSOUND_FREE, stream), 0);
  sleep_ms(200);
  const int resumed = api().get_time(stream);
  EXPECT_GT(resumed, stopped + 80);
  EXPECT_LE(resumed, stopped + 260);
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
    sleep_ms(c.most_ms - 200);
    const int end = settle(stream, 2500);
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
  sleep_ms(400);
  const int time = api().get_time(stream);
  EXPECT_GE(time, 250);
  EXPECT_LE(time, 450);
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
  EXPECT_EQ(api().play(0, second), 0);
  const int held = api().get_time(first);
  sleep_ms(150);
  EXPECT_EQ(api().get_time(first), held);
  EXPECT_GT(api().get_time(second), 50);
}

}  // namespace
