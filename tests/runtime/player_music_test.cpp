// The player's music and clock through the sound-call table, and the library's error texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "player_fixture.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/sound_calls.h"
#include "runtime/sound_error_text.h"
#include "runtime/time_context.h"

using namespace player_test;

namespace {

// Each test gets a fresh PlayerC whose sound calls go to FakeSound, whose static state (recorded
// calls, stream time, open and init outcomes) is shared by every test and so must be reset here.
class PlayerMusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SORVANTE_UNATTENDED", "window", 1);
    // Reset comes before the table is installed, so the recorded call list starts empty for every
    // test.
    FakeSound::reset();
    set_sound_calls(FakeSound::table());
  }
  void TearDown() override {
    // Music is closed while the fake table is still installed, so its stop and close calls reach
    // the fake; clearing the table afterwards leaves later tests without one unless they set it.
    player.close_music();
    set_sound_calls(nullptr);
  }

  // A document naming the music file.
  void load_with_music_name(const char* name) {
    // Only the document's music name matters here; the device class is registered before init and
    // load, and the load's stderr is captured and dropped.
    const auto document = DocumentBuilder().music_name(name).bytes();
    player.register_class(get_opengl_device_desc());
    player.init(nullptr, false);
    stderr_of([&] { player.load_document_from_memory(document.data(), document.size()); });
  }

  PlayerC player;
};

// The library is set up before the stream opens; data from memory opens as "<memory>" with its
// byte length, and start_clock seeks to 0 before playing.
TEST_F(PlayerMusicTest, MusicFromMemoryPlaysFromTheStart) {
  const std::vector<uint8_t> mp3(1234, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  EXPECT_TRUE(player.init_music());
  player.start_clock();
  player.stop_music();
  player.close_music();
  const std::vector<std::string> expected = {
      "set_output 2 0",         "init 44100 32 0",   "stream_open <memory> 0x802B 1234",
      "stream_set_time 1 0",    "stream_play -1 1",  "set_pan 5 -1",
      "stream_stop 1 0",        "stream_close 1 0",  "close"};
  EXPECT_EQ(FakeSound::s_calls, expected);
}

TEST_F(PlayerMusicTest, TheClockIsTheStreamPosition) {
  const std::vector<uint8_t> mp3(16, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  ASSERT_TRUE(player.init_music());
  player.start_clock();
  // The clock reads the stream position in milliseconds: 1500 ms at 2048 ticks a second is 1500 *
  // 2048 / 1000 = 3072 ticks.
  FakeSound::s_stream_time = 1500;
  EXPECT_EQ(player.get_clock(), 1500);
  // 120 beats a minute at beat division 4: 2048 ticks a second.
  EXPECT_EQ(ticks_from_milliseconds(player.get_clock(), TimeContextC(120, 4, 2).get_ticks_per_second()),
            3072);
}

// The first reading sees the stream move from 0 to 1000, so 1000 is the clock; the stall is timed
// from then.
TEST_F(PlayerMusicTest, TheCounterCarriesTheClockOnOnceTheMusicHasEnded) {
  // The stream plays to 1000 ms and stays there, as a finished stream does.
  const std::vector<uint8_t> mp3(16, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  ASSERT_TRUE(player.init_music());
  player.start_clock();
  FakeSound::s_stream_time = 1000;
  const uint32_t seen_before = platform::counter_milliseconds();
  EXPECT_EQ(player.get_clock(), 1000);  // the stream moved on: its position is the clock
  const uint32_t seen_after = platform::counter_milliseconds();
  // While it has stood still for less than half a second the clock stays with it.
  EXPECT_EQ(player.get_clock(), 1000);
  // Then the counter takes over from where the stream stopped, less the half second of
  // stillness it took to notice (readings bounded by the counter read around them).
  while (platform::counter_milliseconds() - seen_before < 900) {
  }
  const uint32_t before = platform::counter_milliseconds();
  const int32_t clock = player.get_clock();
  const uint32_t after = platform::counter_milliseconds();
  // The lower bound takes the shortest stillness the player could have measured, the upper bound
  // the longest; with about 900 ms waited the clock is near 1000 + 900 - 500 = 1400.
  EXPECT_GE(clock, 1000 + static_cast<int32_t>(before - seen_after) - 500);
  EXPECT_LE(clock, 1000 + static_cast<int32_t>(after - seen_before) - 500);
  // Once over, the music stays over: a stream that rewinds cannot take the clock back.
  FakeSound::s_stream_time = 0;
  EXPECT_GE(player.get_clock(), clock);
  FakeSound::s_stream_time = 5000;
  const uint32_t late = platform::counter_milliseconds();
  EXPECT_LE(player.get_clock(), 1000 + static_cast<int32_t>(late - seen_before) + 1);
}

// A position that drops from 1200 to 0 is taken as the end, so the clock stays at 1200 or above
// and grows no faster than the counter since the first reading.
TEST_F(PlayerMusicTest, AStreamThatRewindsHasEnded) {
  const std::vector<uint8_t> mp3(16, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  ASSERT_TRUE(player.init_music());
  player.start_clock();
  FakeSound::s_stream_time = 1200;
  const uint32_t seen_before = platform::counter_milliseconds();
  EXPECT_EQ(player.get_clock(), 1200);
  FakeSound::s_stream_time = 0;  // back at the start once played out
  const int32_t clock = player.get_clock();
  const uint32_t after = platform::counter_milliseconds();
  EXPECT_GE(clock, 1200);
  EXPECT_LE(clock, 1200 + static_cast<int32_t>(after - seen_before));
}

// Error code 3 is turned into text by fmod_error_text and printed with an "FMOD Error: " prefix;
// init_music then returns false and no stream call is ever made.
TEST_F(PlayerMusicTest, AFailingLibraryShowsItsErrorAndPlaysWithoutMusic) {
  FakeSound::s_init_ok = false;
  FakeSound::s_error = 3;
  const std::vector<uint8_t> mp3(16, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  bool ok = true;
  const std::string shown = stderr_of([&] { ok = player.init_music(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, "FMOD Error: Error initializing output device.\n");
  player.start_clock();  // the counter, not the stream
  for (const std::string& call : FakeSound::s_calls) EXPECT_EQ(call.find("stream"), std::string::npos);
}

// With no table there is no library to fail, so nothing is printed; the clock still runs from the
// counter.
TEST_F(PlayerMusicTest, WithoutATableThereIsNoMusicAndNoBox) {
  set_sound_calls(nullptr);
  const std::vector<uint8_t> mp3(16, 0xFF);
  player.set_music_data(mp3.data(), mp3.size());
  bool ok = true;
  const std::string shown = stderr_of([&] { ok = player.init_music(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, "");
  player.start_clock();
  EXPECT_GE(player.get_clock(), 0);
}

// The full path is tried first with length 0; when the fake refuses it, the name without its
// directory is tried with other flags. Calls from the load are cleared so only init_music's are
// compared.
TEST_F(PlayerMusicTest, TheNamedFileIsRetriedUnderItsBareName) {
  FakeSound::s_openable_name = "music.mp3";
  load_with_music_name("C:\\demo\\music.mp3");
  FakeSound::s_calls.clear();
  EXPECT_TRUE(player.init_music());
  const std::vector<std::string> expected = {"set_output 2 0", "init 44100 32 0",
                                             "stream_open C:\\demo\\music.mp3 0x2B 0",
                                             "stream_open music.mp3 0x2002B 0"};
  EXPECT_EQ(FakeSound::s_calls, expected);
}

// Unlike a failed library start, a stream that opens under neither name prints nothing, though
// init_music still returns false.
TEST_F(PlayerMusicTest, AStreamThatCannotOpenIsPassedOverSilently) {
  FakeSound::s_openable_name = "elsewhere.mp3";
  load_with_music_name("music.mp3");
  bool ok = true;
  const std::string shown = stderr_of([&] { ok = player.init_music(); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, "");
}

// With neither data nor a name the library still starts and init_music succeeds, but no stream is
// opened.
TEST_F(PlayerMusicTest, NoDataAndNoNameMeansNoStream) {
  EXPECT_TRUE(player.init_music());
  const std::vector<std::string> expected = {"set_output 2 0", "init 44100 32 0"};
  EXPECT_EQ(FakeSound::s_calls, expected);
}

TEST(PlayerClockTest, TheCounterClockStartsNearZeroAndAdvances) {
  set_sound_calls(nullptr);
  PlayerC player;
  player.start_clock();
  const int32_t first = player.get_clock();
  EXPECT_GE(first, 0);
  EXPECT_LT(first, 100);
  // 20,000,000 counter units are 20 ms; the check below allows 19 for rounding of the millisecond
  // clock.
  const std::int64_t until = platform::counter_value() + 20000000;  // 20 ms
  while (platform::counter_value() < until) {
  }
  const int32_t later = player.get_clock();
  EXPECT_GE(later, first + 19);
  EXPECT_LT(later, first + 1000);
}

// Ticks are milliseconds * ticks_per_second / 1000, truncated toward zero, then kept as the low 32
// bits read signed: 1048576000 ms at 2048 gives 2^31, which is INT32_MIN, and 2097152500 ms gives
// 2^32 + 1024, which is 1024.
TEST(PlayerClockTest, TicksKeepTheLowThirtyTwoBits) {
  struct Case {
    double milliseconds;
    double ticks_per_second;
    int32_t ticks;
  } cases[] = {
      {1500.0, 2048.0, 3072},
      {0.9, 1000.0, 0},              // truncated, not rounded
      {-1.5, 1000.0, -1},            // toward zero
      {1000.0, 0.0, 0},              // tempo 0 keeps every tick at 0
      {1048575000.0, 2048.0, 2147481600},
      {1048576000.0, 2048.0, INT32_MIN},  // 2^31 ticks wrap
      {2097152000.0, 2048.0, 0},          // 2^32
      {2097152500.0, 2048.0, 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticks_from_milliseconds(c.milliseconds, c.ticks_per_second), c.ticks)
        << c.milliseconds << " ms at " << c.ticks_per_second;
  }
}

// Codes past the known range or negative give "Unknown error"; texts are compared exactly,
// trailing space included.
TEST(SoundErrorTextTest, TextsByCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {0, "No errors"},
      {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
      {9, "File not found"},
      {12, "Not enough memory "},
      {19, "Required Mediaplayer codec is not installed"},
      {20, "Unknown error"},
      {-1, "Unknown error"},
  };
  for (const Case& c : cases) EXPECT_STREQ(fmod_error_text(c.code), c.text) << c.code;
}

}  // namespace
