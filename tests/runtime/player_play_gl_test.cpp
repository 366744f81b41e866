// Playback in a real device window under the X server: what the first frame shows, the
// window's title and class, and the ways playback ends (scene end, Esc, closing the window).

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_window.h"
#include "player_fixture.h"
#include "runtime/device_context.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/sound_calls.h"
#include "x11_test_fixture.h"
#include "tests/platform/display_required.h"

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
    if (gl_test::no_display(x11_test::have_display())) GTEST_SKIP() << "no X server";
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
  std::string load(int width, int height, int length, const ColorC& background, bool with_device,
                   int tempo = 120) {
    std::unique_ptr<SceneC> scene(
        make_scene(width, height, length, background, {LayerPlan{0, kEndless, 0, {1}}}));
    scene->set_timing(tempo, 4, 2, 4);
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
  unsigned long window_id = 0;
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    if (frames++ != 0) return;
    platform::X11Window* window = window_of(device_context);
    ASSERT_NE(window, nullptr);
    window_width = window->width();
    window_height = window->height();
    window_id = window->id();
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
  // Other test programs on the same server may have a window of the same title: look for
  // this one.
  EXPECT_NE(x11_test::find_window_by_name(title), window_id);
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

// Waits until every event the server has for the player's own connection is in its queue.
// An event sent from the second connection has been handled by the server once that
// connection's call returns, so after this the player's next look at its queue sees it.
void sync_player_connection() {
  XSync(platform::X11Display::get()->handle(), False);
}

// Plays an endless scene; at frame `at_frame` `end` is sent from a second X connection and is
// made sure to be waiting before that frame ends. A watchdog posts the quit message itself
// after a few seconds so a lost event fails the test instead of hanging it.
struct EndedPlayback {
  int frames = 0;
  int frames_after_request = 0;
  bool watchdog_fired = false;
};

EndedPlayback play_until(PlayerC& player, const std::function<bool(unsigned long window)>& end,
                         int at_frame) {
  EndedPlayback result;
  int64_t requested_at = 0;
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    platform::X11Window* window = window_of(device_context);
    if (window == nullptr) return;
    if (++result.frames == at_frame) {
      ASSERT_TRUE(end(window->id()));
      sync_player_connection();
      requested_at = platform::counter_value();
      return;
    }
    if (result.frames < at_frame) return;
    ++result.frames_after_request;
    if (!result.watchdog_fired && platform::counter_value() - requested_at > 5000000000LL) {
      result.watchdog_fired = true;
      platform::post_message(*window, OpenGLDeviceC::WM_DEVICE_QUIT, 0, 0);
    }
  };
  EXPECT_EQ(player.run(), 0);
  return result;
}

TEST_F(PlayerPlayTest, EscapeEndsPlaybackAfterTheCurrentFrame) {
  load(128, 96, kEndless, ColorC(0, 0, 0, 1), true);
  const EndedPlayback playback = play_until(
      *player, [](unsigned long window) { return x11_test::send_key(window, kEscapeKeysym); }, 3);
  EXPECT_FALSE(playback.watchdog_fired);
  // The frame that saw the key ends, then key down, character, key up and the quit message
  // are dispatched one by one, no frame between them, and the loop ends.
  EXPECT_EQ(playback.frames, 3);
  EXPECT_EQ(playback.frames_after_request, 0);
}

TEST_F(PlayerPlayTest, ClosingTheWindowEndsPlaybackAfterTheCurrentFrame) {
  load(128, 96, kEndless, ColorC(0, 0, 0, 1), true);
  const EndedPlayback playback =
      play_until(*player, [](unsigned long window) { return x11_test::send_close(window); }, 3);
  EXPECT_FALSE(playback.watchdog_fired);
  EXPECT_EQ(playback.frames, 3);
  EXPECT_EQ(playback.frames_after_request, 0);
}

TEST_F(PlayerPlayTest, WithTempoZeroEveryFrameIsTickZeroUntilAQuit) {
  // A tempo of 0 keeps every tick at 0, below any length: only a quit ends the show.
  load(128, 96, 4096, ColorC(0, 0, 0, 1), true, 0);
  const int64_t start = platform::counter_value();
  int frames = 0;
  bool posted = false;
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    platform::X11Window* window = window_of(device_context);
    if (window == nullptr) return;
    // Two seconds of frames: at 120 beats a minute the show would have ended at tick 4096.
    if (++frames > 1 && !posted && platform::counter_value() - start > 2000000000LL) {
      posted = true;
      ASSERT_TRUE(platform::post_message(*window, OpenGLDeviceC::WM_DEVICE_QUIT, 0, 0));
    }
  };
  EXPECT_EQ(player->run(), 0);
  ASSERT_GT(g_frames.size(), 1u);
  EXPECT_EQ(static_cast<int>(g_frames.size()), frames);  // the posted quit ended it at once
  for (size_t i = 0; i < g_frames.size(); ++i) {
    EXPECT_EQ(g_frames[i].time, 0) << "frame " << i;
    if (g_frames[i].time != 0) break;
  }
}

TEST_F(PlayerPlayTest, AWaitingMessageIsDispatchedInsteadOfAFrame) {
  // At frame 2 the window is resized from outside; its size message is waiting when the frame
  // ends, so it is dispatched before frame 3 is drawn, and frame 3 draws at the new size. At
  // frame 3 three private messages and the quit are posted: none of them leaves room for a
  // frame, so frame 3 is the last.
  load(128, 96, kEndless, ColorC(0, 0, 0, 1), true);
  int frames = 0;
  GLint viewports[3][4] = {};
  ProbeEffectC::s_hook = [&](ProbeEffectC&, int, DeviceContextC* device_context) {
    platform::X11Window* window = window_of(device_context);
    if (window == nullptr) return;
    ++frames;
    if (frames <= 3) glGetIntegerv(GL_VIEWPORT, viewports[frames - 1]);
    if (frames == 2) {
      ASSERT_TRUE(x11_test::resize(window->id(), 200, 150));
      sync_player_connection();
    } else if (frames == 3) {
      for (uint32_t message : {0x8001u, 0x8002u, 0x8003u}) {
        ASSERT_TRUE(platform::post_message(*window, message, 0, 0));
      }
      ASSERT_TRUE(platform::post_message(*window, OpenGLDeviceC::WM_DEVICE_QUIT, 0, 0));
    } else if (frames > 100) {
      ASSERT_TRUE(platform::post_message(*window, OpenGLDeviceC::WM_DEVICE_QUIT, 0, 0));
    }
  };
  EXPECT_EQ(player->run(), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(viewports[1][2], 128);
  EXPECT_EQ(viewports[1][3], 96);
  EXPECT_EQ(viewports[2][2], 200);
  EXPECT_EQ(viewports[2][3], 150);
}

}  // namespace
