// Playback in a real device window under the X server: what the first frame shows, the
// window's title and class, and the ways playback ends (scene end, Esc, closing the window).

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/x11_events.h"
#include "platform/x11_window.h"
#include "player_fixture.h"
#include "runtime/device_context.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/sound_calls.h"
#include "x11_test_fixture.h"

using namespace player_test;

namespace {

constexpr unsigned long kEscapeKeysym = 0xFF1B;
constexpr int kEndless = 1 << 30;

platform::X11Window* window_of(DeviceContextC* device_context) {
  auto* device = static_cast<OpenGLDeviceC*>(device_context->get_device(CLASS_OPENGL_DEVICE));
  return device != nullptr ? device->get_window() : nullptr;
}

class PlayerPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11_test::have_display()) GTEST_SKIP() << "no X server";
    setenv("SORVANTE_UNATTENDED", "window", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    set_sound_calls(nullptr);
    g_frames.clear();
    ProbeEffectC::s_hook = nullptr;
    player = std::make_unique<PlayerC>();
    player->register_class(get_opengl_device_desc());
    player->register_class(probe_effect_desc());
    player->init(nullptr, false);
  }
  void TearDown() override {
    ProbeEffectC::s_hook = nullptr;
    player.reset();
  }

  // Loads a scene with one visible probe; with_device adds the OpenGL device chunk. Returns
  // what the load printed.
  std::string load(int width, int height, int length, const ColorC& background, bool with_device) {
    std::unique_ptr<SceneC> scene(
        make_scene(width, height, length, background, {LayerPlan{0, kEndless, 0, {1}}}));
    DocumentBuilder builder;
    builder.scene(*scene);
    if (with_device) builder.device(CLASS_OPENGL_DEVICE, "OpenGL Device Driver");
    const auto document = builder.bytes();
    return stderr_of([&] {
      EXPECT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
    });
  }

  std::unique_ptr<PlayerC> player;
};

TEST_F(PlayerPlayTest, TheBackgroundFillsAWindowOfTheScenesSize) {
  load(160, 120, 410, ColorC(1.0f, 0.2f, 0.6f, 1.0f), true);  // 0.2 s
  const int window_number = OpenGLDeviceC::get_window_counter();
  int frames = 0;
  int window_width = 0;
  int window_height = 0;
  GLint viewport[4] = {};
  std::vector<uint8_t> pixels;
  std::string title;
  std::string window_class;
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    if (frames++ != 0) return;
    platform::X11Window* window = window_of(device_context);
    ASSERT_NE(window, nullptr);
    window_width = window->width();
    window_height = window->height();
    title = x11_test::window_name(window->id());
    window_class = x11_test::window_class(window->id());
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Read before the swap, from the buffer being drawn.
    pixels.assign(160 * 120 * 4, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 160, 120, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  };
  const int64_t start = platform::counter_value();
  EXPECT_EQ(player->run(), 0);
  const double seconds = static_cast<double>(platform::counter_value() - start) * 1e-9;
  EXPECT_GT(frames, 0);
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(window_width, 160);
  EXPECT_EQ(window_height, 120);
  EXPECT_EQ(viewport[2], 160);
  EXPECT_EQ(viewport[3], 120);
  EXPECT_EQ(title, "Sorvante Player " + std::to_string(window_number));
  EXPECT_EQ(window_class, "SorvanteOpenGLDevice/SorvanteOpenGLDevice");
  int wrong = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    if (pixels[i] != 255 || std::abs(pixels[i + 1] - 51) > 1 || std::abs(pixels[i + 2] - 153) > 1) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2]);
  // The window went with the device context.
  EXPECT_EQ(player->get_device_context(), nullptr);
  EXPECT_EQ(x11_test::find_window_by_name(title), 0ul);
}

TEST_F(PlayerPlayTest, ALengthOfZeroEndsAtOnce) {
  load(160, 120, 0, ColorC(0, 0, 0, 1), true);
  EXPECT_EQ(player->run(), 0);
  EXPECT_TRUE(g_frames.empty());
}

TEST_F(PlayerPlayTest, WithoutADeviceChunkTheOpenGLDriverPlays) {
  const std::string shown = load(96, 64, 205, ColorC(0, 0, 0, 1), false);
  EXPECT_EQ(shown, "Load Error: No default device driver.\n");
  EXPECT_EQ(player->run(), 0);
  EXPECT_FALSE(g_frames.empty());
}

// Plays an endless scene; at the first frame `end` is sent from a second X connection. A
// watchdog posts the quit message itself after a few seconds so a lost event fails the test
// instead of hanging it.
void play_until(PlayerC& player, const std::function<bool(unsigned long window)>& end,
                bool& watchdog_fired, int& frames_after_request) {
  int frames = 0;
  int64_t requested_at = 0;
  watchdog_fired = false;
  frames_after_request = 0;
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    platform::X11Window* window = window_of(device_context);
    if (window == nullptr) return;
    if (frames++ == 0) {
      ASSERT_TRUE(end(window->id()));
      requested_at = platform::counter_value();
      return;
    }
    ++frames_after_request;
    if (!watchdog_fired && platform::counter_value() - requested_at > 5000000000LL) {
      watchdog_fired = true;
      platform::post_message(*window, OpenGLDeviceC::WM_DEVICE_QUIT, 0, 0);
    }
  };
  EXPECT_EQ(player.run(), 0);
}

TEST_F(PlayerPlayTest, EscapeEndsPlayback) {
  load(128, 96, kEndless, ColorC(0, 0, 0, 1), true);
  bool watchdog_fired = false;
  int frames_after = 0;
  play_until(*player, [](unsigned long window) { return x11_test::send_key(window, kEscapeKeysym); },
             watchdog_fired, frames_after);
  EXPECT_FALSE(watchdog_fired);
}

TEST_F(PlayerPlayTest, ClosingTheWindowEndsPlayback) {
  load(128, 96, kEndless, ColorC(0, 0, 0, 1), true);
  bool watchdog_fired = false;
  int frames_after = 0;
  play_until(*player, [](unsigned long window) { return x11_test::send_close(window); },
             watchdog_fired, frames_after);
  EXPECT_FALSE(watchdog_fired);
}

}  // namespace
