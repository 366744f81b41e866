// The player's run and frame walk on a recording device (no window system needed): window
// requests, initialisation, the order and times of the effects drawn, the end of playback
// and the music clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/clock.h"
#include "platform/x11/x11_display.h"
#include "player_fixture.h"
#include "runtime/device_context.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/sound_calls.h"
#include "runtime/time_context.h"

using namespace player_test;

namespace {

class PlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SORVANTE_UNATTENDED", "window", 1);
    g_frames.clear();
    g_initialized.clear();
    RecordingDeviceC::reset();
    FakeSound::reset();
    set_sound_calls(nullptr);
    ProbeEffectC::s_hook = nullptr;
    player = std::make_unique<PlayerC>();
    player->register_class(probe_effect_desc());
    player->register_class(recording_device_desc());
  }
  void TearDown() override {
    player.reset();
    set_sound_calls(nullptr);
    RecordingDeviceC::reset();
  }

  void load(int width, int height, int length, const std::vector<LayerPlan>& layers,
            bool fullscreen = false) {
    std::unique_ptr<SceneC> scene(make_scene(width, height, length, ColorC(0.1f, 0.2f, 0.3f, 1.0f), layers));
    const auto document =
        DocumentBuilder().scene(*scene).device(RECORDING_DEVICE_CLASS, "Recording Device").bytes();
    player->init(nullptr, fullscreen);
    ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  }

  std::vector<int> drawn_tags() const {
    std::vector<int> tags;
    for (const FrameCall& frame : g_frames) tags.push_back(frame.tag);
    return tags;
  }

  std::unique_ptr<PlayerC> player;
};

TEST_F(PlayerRunTest, NothingToPlayWithoutADocument) {
  player->init(nullptr, false);
  EXPECT_EQ(player->run(), -1);
}

TEST_F(PlayerRunTest, ALengthOfZeroEndsBeforeTheFirstFrame) {
  load(320, 240, 0, {LayerPlan{0, 1000, 0, {1, 2}}, LayerPlan{0, 1000, 0, {3}}});
  EXPECT_EQ(player->run(), 0);
  EXPECT_TRUE(g_frames.empty());
  // Initialised with reason 1 in list order, layers and effects first to last.
  const std::vector<std::pair<int, int>> initialized = {{1, 1}, {2, 1}, {3, 1}};
  EXPECT_EQ(g_initialized, initialized);
  const std::vector<std::string> calls = {"create_window", "released"};
  EXPECT_EQ(RecordingDeviceC::s_calls, calls);
  // The document is gone afterwards; a second run has nothing to play.
  EXPECT_EQ(player->get_scene(), nullptr);
  EXPECT_EQ(player->get_device_context(), nullptr);
  EXPECT_EQ(player->run(), -1);
}

TEST_F(PlayerRunTest, AWindowedDeviceGetsTheScenesSize) {
  load(320, 240, 0, {});
  DocumentLinkC* link = &player->get_document_link();
  ASSERT_EQ(player->run(), 0);
  ASSERT_EQ(RecordingDeviceC::s_windows.size(), 1u);
  const auto& window = RecordingDeviceC::s_windows[0];
  EXPECT_EQ(window.control_id, 123);
  EXPECT_EQ(window.mode, 2);
  EXPECT_EQ(window.width, 320);
  EXPECT_EQ(window.height, 240);
  EXPECT_EQ(window.bits_per_pixel, platform::desktop_bits_per_pixel());
  EXPECT_EQ(window.link, link);
  // Layout and frame were set to the scene's box before the window was made.
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_layout.max.x, 320.0f);
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_layout.max.y, 240.0f);
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_frame.max.x, 320.0f);
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_frame.min.y, 0.0f);
}

TEST_F(PlayerRunTest, FullscreenUsesTheChosenSizeOrTheScenes) {
  struct Case {
    int width;
    int height;
    int expected_width;
    int expected_height;
  } cases[] = {{0, 0, 320, 240}, {800, 600, 800, 600}, {800, 0, 320, 240}};
  for (const Case& c : cases) {
    RecordingDeviceC::reset();
    player = std::make_unique<PlayerC>();
    player->register_class(probe_effect_desc());
    player->register_class(recording_device_desc());
    player->set_size(c.width, c.height);
    load(320, 240, 0, {}, true);
    ASSERT_EQ(player->run(), 0);
    ASSERT_EQ(RecordingDeviceC::s_windows.size(), 1u);
    EXPECT_EQ(RecordingDeviceC::s_windows[0].mode, 3);
    EXPECT_EQ(RecordingDeviceC::s_windows[0].width, c.expected_width) << c.width;
    EXPECT_EQ(RecordingDeviceC::s_windows[0].height, c.expected_height) << c.width;
  }
}

TEST_F(PlayerRunTest, AWindowThatCannotBeMadeEndsTheRun) {
  for (const bool fullscreen : {false, true}) {
    RecordingDeviceC::reset();
    RecordingDeviceC::s_fail_window = true;
    player = std::make_unique<PlayerC>();
    player->register_class(probe_effect_desc());
    player->register_class(recording_device_desc());
    load(320, 240, 100, {LayerPlan{0, 1000, 0, {1}}}, fullscreen);
    int result = 0;
    const std::string shown = stderr_of([&] { result = player->run(); });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(shown, fullscreen ? "Error: Could not initialise graphics device (init fullscreen).\n"
                                : "Error: Could not initialise graphics device (init windowed).\n");
    EXPECT_TRUE(g_frames.empty());
  }
}

TEST_F(PlayerRunTest, AFrameDrawsLayersAndEffectsLastToFirst) {
  load(64, 64, 1 << 20,
       {LayerPlan{0, 1000, 0, {1, 2}}, LayerPlan{0, 1000, 0, {3, 4}},
        LayerPlan{0, 1000, 0, {5}, 0, 1000, 0, false}});
  RecordingDeviceC device;
  TimeContextC time_context(120, 4, 2);
  player->draw_frame(device, 10, time_context);
  EXPECT_EQ(drawn_tags(), (std::vector<int>{4, 3, 2, 1}));
  for (const FrameCall& frame : g_frames) EXPECT_EQ(frame.host_value, 1u);
  const std::vector<std::string> calls = {"activate",    "begin_frame", "clear 15 1 0", "begin_effects",
                                          "end_effects", "end_frame",   "flush"};
  EXPECT_EQ(RecordingDeviceC::s_calls, calls);
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_clear_color.g, 0.2f);
  EXPECT_FLOAT_EQ(RecordingDeviceC::s_clear_color.a, 1.0f);
}

TEST_F(PlayerRunTest, VisibilityAndOffsetsDecideWhatIsDrawnWhen) {
  // Layer 1 (offset 100) is visible from tick 100 to 600; its effect (offset 50) from layer
  // time 50 to 250. Layer 2 holds an effect visible at every time, the layer only to 300.
  load(64, 64, 1 << 20,
       {LayerPlan{0, 500, 100, {1}, 0, 200, 50}, LayerPlan{0, 300, 0, {2}, -1000, 1 << 20, 0}});
  RecordingDeviceC device;
  TimeContextC time_context(120, 4, 2);
  struct Case {
    int tick;
    std::vector<FrameCall> drawn;  // host values not compared
  } cases[] = {
      {0, {{2, 0, 0}}},
      {149, {{2, 149, 0}}},
      {150, {{2, 150, 0}, {1, 0, 0}}},  // tick 150 - 100 - 50
      {349, {{1, 199, 0}}},
      {350, {}},
      {99, {{2, 99, 0}}},
  };
  for (const Case& c : cases) {
    g_frames.clear();
    player->draw_frame(device, c.tick, time_context);
    ASSERT_EQ(g_frames.size(), c.drawn.size()) << c.tick;
    for (size_t i = 0; i < c.drawn.size(); ++i) {
      EXPECT_EQ(g_frames[i].tag, c.drawn[i].tag) << c.tick;
      EXPECT_EQ(g_frames[i].time, c.drawn[i].time) << c.tick;
    }
  }
}

TEST_F(PlayerRunTest, AShortSceneEndsByItselfOnTheCounter) {
  load(64, 64, 205, {LayerPlan{0, 1 << 20, 0, {1}}});  // 0.1 s at 2048 ticks a second
  EXPECT_EQ(player->run(), 0);
  ASSERT_FALSE(g_frames.empty());
  EXPECT_LT(g_frames.front().time, 100);
  for (size_t i = 0; i < g_frames.size(); ++i) {
    EXPECT_LT(g_frames[i].time, 205);
    if (i > 0) {
      EXPECT_GE(g_frames[i].time, g_frames[i - 1].time);
    }
  }
}

TEST_F(PlayerRunTest, WithMusicTheFrameTickFollowsTheStream) {
  set_sound_calls(FakeSound::table());
  const std::vector<uint8_t> mp3(64, 0xFF);
  player->set_music_data(mp3.data(), mp3.size());
  load(64, 64, 1 << 20, {LayerPlan{0, 1 << 20, 100, {1}, 0, 1 << 20, 50}});
  FakeSound::s_stream_time = 1500;
  // The second frame moves the stream past the scene's end.
  int flushes = 0;
  RecordingDeviceC::s_on_flush = [&] {
    if (++flushes == 2) FakeSound::s_stream_time = 600000;
  };
  EXPECT_EQ(player->run(), 0);
  ASSERT_EQ(g_frames.size(), 2u);
  EXPECT_EQ(g_frames[0].time, 3072 - 100 - 50);
  const std::vector<std::string> tail = {"stream_stop 1 0", "stream_close 1 0", "close"};
  ASSERT_GE(FakeSound::s_calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(FakeSound::s_calls.end() - 3, FakeSound::s_calls.end()), tail);
}

TEST_F(PlayerRunTest, MusicShorterThanTheSceneStillEndsTheShow) {
  set_sound_calls(FakeSound::table());
  const std::vector<uint8_t> mp3(64, 0xFF);
  player->set_music_data(mp3.data(), mp3.size());
  // Two seconds of scene (4096 ticks at 2048 a second) and one second of music, whose
  // position follows the counter to its length and stays there.
  load(64, 64, 4096, {LayerPlan{0, 1 << 20, 0, {1}}});
  const int64_t start = platform::counter_value();
  bool gave_up = false;
  FakeSound::s_stream_clock = [&] {
    const int64_t milliseconds = (platform::counter_value() - start) / 1000000;
    // A player that waits for the music forever is let go after 20 s, failing the test.
    if (milliseconds > 20000) gave_up = true;
    return gave_up ? 600000 : static_cast<int>(std::min<int64_t>(milliseconds, 1000));
  };
  // A frame every millisecond or so is plenty and keeps the recording small.
  RecordingDeviceC::s_on_flush = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  EXPECT_EQ(player->run(), 0);
  EXPECT_FALSE(gave_up);
  ASSERT_FALSE(g_frames.empty());
  // The frames went on past the music's end (tick 2048), never backwards, and stopped
  // before the scene's end.
  EXPECT_GT(g_frames.back().time, 3072);
  EXPECT_LT(g_frames.back().time, 4096);
  for (size_t i = 1; i < g_frames.size(); ++i) {
    EXPECT_GE(g_frames[i].time, g_frames[i - 1].time) << i;
    if (g_frames[i].time < g_frames[i - 1].time) break;
  }
}

TEST_F(PlayerRunTest, WithoutAGraphicsDeviceNothingPlays) {
  load(64, 64, 100, {LayerPlan{0, 1000, 0, {1}}});
  player->get_device_context()->remove_device(RECORDING_DEVICE_CLASS);
  set_sound_calls(FakeSound::table());
  EXPECT_EQ(player->run(), -1);
  EXPECT_TRUE(g_frames.empty());
  // The sound library started for the run is closed again.
  ASSERT_FALSE(FakeSound::s_calls.empty());
  EXPECT_EQ(FakeSound::s_calls.back(), "close");
}

TEST_F(PlayerRunTest, TheDocumentLinkInitialisesOnlyAWholeDocument) {
  load(64, 64, 100, {LayerPlan{0, 1000, 0, {1, 2}}, LayerPlan{0, 1000, 0, {3}}});
  DocumentLinkC link;
  link.set_scene(player->get_scene());
  link.set_device_context(player->get_device_context());
  link.initialize(7);
  EXPECT_TRUE(g_initialized.empty());
  link.set_file_list(player->get_file_list());
  link.initialize(7);
  const std::vector<std::pair<int, int>> initialized = {{1, 7}, {2, 7}, {3, 7}};
  EXPECT_EQ(g_initialized, initialized);
}

}  // namespace
