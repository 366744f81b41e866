// The player's clock on the real sound module: music that ends before the scene does.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system/clock.h"
#include "player_fixture.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/sound_calls.h"
#include "tests/sound_module_calls.h"
#include "tools/music/mp3_encoder.h"
#include "tools/music/tune_synth.h"

using namespace player_test;

namespace {

// The module the build made, bound once for the program.
const sound_module_test::SoundModuleCalls& module_calls() {
  return sound_module_test::sound_module_calls(SORVANTE_SOUND_MODULE);
}

FSOUND_STREAM* as_stream(void* stream) { return static_cast<FSOUND_STREAM*>(stream); }

// A player that waits for the music forever is let go after 20 s: from then on the clock
// reads past any scene's end, and the test fails.
bool g_gave_up = false;

const SoundCallsC kModuleTable = {
    [](int type) { return module_calls().set_output(type) != 0; },
    [](int rate, int channels, int flags) {
      return module_calls().init(rate, channels, static_cast<unsigned>(flags)) != 0;
    },
    [] { return module_calls().get_error(); },
    [] { module_calls().close(); },
    [](const char* data, int mode, int length) -> void* {
      return module_calls().open(data, static_cast<unsigned>(mode), 0, length);
    },
    [](int channel, void* stream) { return module_calls().play(channel, as_stream(stream)); },
    [](void* stream, int ms) { return module_calls().set_time(as_stream(stream), ms) != 0; },
    [](void* stream) { return g_gave_up ? 600000 : module_calls().get_time(as_stream(stream)); },
    [](void* stream) { return module_calls().stop(as_stream(stream)) != 0; },
    [](void* stream) { return module_calls().close_stream(as_stream(stream)) != 0; },
    [](int channel, int pan) { return module_calls().set_pan(channel, pan) != 0; },
};

TEST(PlayerSoundModuleTest, MusicOneSecondShorterThanTheSceneStillEndsTheShow) {
  setenv("SORVANTE_UNATTENDED", "window", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_NE(module_calls().module, nullptr);
  ASSERT_NE(module_calls().get_time, nullptr);
  g_frames.clear();
  RecordingDeviceC::reset();
  ProbeEffectC::s_hook = nullptr;
  const std::vector<uint8_t> mp3 = music::encode_mp3(music::synthesise_tune(1.0, 44100), 44100, 2, 128);
  ASSERT_FALSE(mp3.empty());

  auto player = std::make_unique<PlayerC>();
  player->register_class(probe_effect_desc());
  player->register_class(recording_device_desc());
  player->init(nullptr, false);
  // Two seconds of scene: 4096 ticks at 2048 a second.
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 4096, ColorC(0, 0, 0, 1), {LayerPlan{0, 1 << 20, 0, {1}}}));
  const auto document =
      DocumentBuilder().scene(*scene).device(RECORDING_DEVICE_CLASS, "Recording Device").bytes();
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  player->set_music_data(mp3.data(), mp3.size());

  set_sound_calls(&kModuleTable);
  g_gave_up = false;
  // When each frame was flushed, by the counter the player's clock reads once the music is
  // over: the frames' bounds are taken from these readings, never from what a busy machine
  // lets a thread do in a given time.
  std::vector<int64_t> flushed_ns;
  const int64_t start = platform::counter_value();
  RecordingDeviceC::s_on_flush = [start, &flushed_ns] {
    flushed_ns.push_back(platform::counter_value());
    if (flushed_ns.back() - start > 20000000000LL) g_gave_up = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  EXPECT_EQ(player->run(), 0);
  const int64_t end = platform::counter_value();
  set_sound_calls(nullptr);
  RecordingDeviceC::s_on_flush = nullptr;
  EXPECT_FALSE(g_gave_up);
  ASSERT_GE(g_frames.size(), 2u);
  ASSERT_EQ(flushed_ns.size(), g_frames.size());
  // Ticks a span of the counter holds, at 2048 a second, rounded up.
  const auto ticks_in = [](int64_t ns) { return (ns * 2048 + 999999999) / 1000000000; };
  // The clock carried on past the music's end (near tick 2048) to the scene's: it is never
  // ahead of the music's position, and that never ahead of the time passed since the start,
  // so the scene's 4096 ticks took at least as long as they last (less the output's rounding).
  EXPECT_GE(ticks_in(end - start), 4096 - ticks_in(50000000));
  // Frames went on until the scene's end: the last comes before it, and no further from it than
  // the clock can have moved since the frame before it was flushed (the clock's read for the
  // last frame came after that). Past the music's end the counter carries the clock.
  const int last = g_frames.back().time;
  EXPECT_LT(last, 4096);
  if (last > 2048 + 100) {
    EXPECT_GE(last + ticks_in(end - flushed_ns[flushed_ns.size() - 2]) + 1, 4096) << last;
  }
  RecordingDeviceC::reset();
}

}  // namespace
