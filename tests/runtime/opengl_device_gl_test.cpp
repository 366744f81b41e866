/*
 * Tests OpenGLDeviceC's windows against a live X server. They cover creation in each mode, clear
 * and read-back, the window class and numbered titles, the quit message from Escape and from
 * closing, refitting the layout on resize, the main GLX context shared by every window, release
 * through DeviceContextC, display-mode switching, and render targets. SetUp skips without a
 * display and sets an environment variable so message boxes answer themselves. Events are drained
 * with peek_message and dispatch_message inside x11_test::run_until. The window counter and the
 * count of main-context users are static, so the tests compare them against values read before
 * creating windows.
 */
#include "runtime/opengl_device.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/display_modes.h"
#include "platform/x11/glx_context.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_window.h"
#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/device_context.h"
#include "runtime/opengl_buffer.h"
#include "runtime/viewport.h"
#include "x11_test_fixture.h"
#include "tests/platform/display_required.h"

namespace {

// The X keysym of Escape, sent by send_key.
constexpr unsigned long kKeysymEscape = 0xFF1B;

struct Pixel {
  int r, g, b;
};

// Reads one pixel of the current context's back buffer (before any swap).
Pixel read_back(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glReadBuffer(GL_BACK);
  // Pack alignment 1 lets a single 3-byte pixel be written without row padding; y counts from the
  // bottom of the window.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

class OpenGLDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(x11_test::have_display())) GTEST_SKIP() << "no X server";
    // Message boxes answer themselves.
    setenv("SORVANTE_UNATTENDED", "window", 1);
  }

  // A device as the player sets it up: layout and frame are the scene rectangle.
  static std::unique_ptr<OpenGLDeviceC> make_device(int width, int height) {
    auto device = std::make_unique<OpenGLDeviceC>();
    auto* viewport = static_cast<ViewportC*>(device->query_interface(SUPERCLASS_VIEWPORT));
    const Box2C scene(Vector2C(0, 0), Vector2C(static_cast<float>(width), static_cast<float>(height)));
    viewport->set_layout(scene);
    viewport->set_frame(scene);
    return device;
  }

  static ViewportC* viewport_of(OpenGLDeviceC& device) {
    return static_cast<ViewportC*>(device.query_interface(SUPERCLASS_VIEWPORT));
  }

  // The player's loop without drawing: dispatch until the quit message was dispatched.
  static bool run_until_quit(OpenGLDeviceC& device) {
    // The inner loop stops draining at the quit message itself. The EXPECT_TRUE callers count on
    // run_until returning true once the predicate held before its time ran out.
    bool quit = false;
    return x11_test::run_until([&] { return quit; },
                               [&] {
                                 platform::WindowMessage message;
                                 while (!quit && platform::peek_message(message, device.get_window())) {
                                   platform::dispatch_message(message);
                                   quit = message.message == OpenGLDeviceC::WM_DEVICE_QUIT;
                                 }
                               });
  }
};

TEST_F(OpenGLDeviceTest, FramedWindowClearsToTheColourAndReadsBack) {
  auto device = make_device(320, 240);
  const int number = OpenGLDeviceC::get_window_counter();
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 320, 240, 0, nullptr));
  ASSERT_NE(device->get_window(), nullptr);
  // Each create_window that makes a window bumps the static counter once; failed modes leave it
  // alone.
  EXPECT_EQ(OpenGLDeviceC::get_window_counter(), number + 1);
  EXPECT_EQ(device->get_mode(), 2);
  EXPECT_EQ(viewport_of(*device)->get_width(), 320);
  EXPECT_EQ(viewport_of(*device)->get_height(), 240);

  // The frame sequence of the player, read back before the swap.
  device->activate();
  // The read happens after end_frame but before flush, while the red clear is still in the back
  // buffer.
  device->begin_frame();
  device->clear(15, ColorC(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
  device->begin_effects();
  device->end_effects();
  device->end_frame();
  // Two corners and the centre check that the clear covered the whole window.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {160, 120}, {319, 239}}) {
    const Pixel p = read_back(x, y);
    EXPECT_EQ(p.r, 255) << x << "," << y;
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
  }
  // GL's viewport matches the 320 x 240 window.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  device->flush();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDeviceTest, ClearIgnoresTheScissorAndKeepsItsState) {
  auto device = make_device(64, 64);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
  // With a 1 x 1 scissor on, the pixel at (40, 40) turns blue only if clear gets past the scissor.
  device->activate();  // the viewport's scissor (1 x 1 at the origin by default) is on
  ASSERT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  device->clear(1, ColorC(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
  EXPECT_EQ(read_back(40, 40).b, 255);
  // The scissor test is back on after the clear, and after the next clear it is still off because
  // it was off before.
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  glDisable(GL_SCISSOR_TEST);
  device->clear(1 | 8 | 16, ColorC(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);  // unknown bits ignored
  EXPECT_EQ(read_back(40, 40).g, 255);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(OpenGLDeviceTest, TheServerSeesClassAndNumberedTitle) {
  auto first = make_device(200, 100);
  auto second = make_device(200, 100);
  const int number = OpenGLDeviceC::get_window_counter();
  ASSERT_TRUE(first->create_window(nullptr, nullptr, 123, 2, 200, 100, 0, nullptr));
  ASSERT_TRUE(second->create_window(nullptr, nullptr, 123, 2, 200, 100, 0, nullptr));
  const unsigned long id = first->get_window()->id();
  EXPECT_EQ(x11_test::window_class(id), "SorvanteOpenGLDevice/SorvanteOpenGLDevice");
  // Titles take the counter's value at creation, so two windows in a row get consecutive numbers.
  EXPECT_EQ(x11_test::window_name(id), "Sorvante Player " + std::to_string(number));
  EXPECT_EQ(x11_test::window_name(second->get_window()->id()),
            "Sorvante Player " + std::to_string(number + 1));
  // Framed windows leave override-redirect off, unlike fullscreen ones.
  EXPECT_FALSE(x11_test::override_redirect(id));
}

TEST_F(OpenGLDeviceTest, EscapePostsTheQuitMessage) {
  auto device = make_device(160, 120);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 160, 120, 0, nullptr));
  ASSERT_TRUE(x11_test::send_key(device->get_window()->id(), kKeysymEscape));
  EXPECT_TRUE(run_until_quit(*device));
}

TEST_F(OpenGLDeviceTest, ClosingTheWindowPostsTheQuitMessage) {
  auto device = make_device(160, 120);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 160, 120, 0, nullptr));
  ASSERT_TRUE(x11_test::send_close(device->get_window()->id()));
  EXPECT_TRUE(run_until_quit(*device));
  // The window is still there: only the player's loop reacts to the quit.
  EXPECT_NE(device->get_window(), nullptr);
}

TEST_F(OpenGLDeviceTest, OtherKeysDoNotQuit) {
  auto device = make_device(160, 120);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 160, 120, 0, nullptr));
  ASSERT_TRUE(x11_test::send_key(device->get_window()->id(), 'a'));
  bool quit = false;
  x11_test::run_until([&] { return quit; },
                      [&] {
                        platform::WindowMessage message;
                        while (platform::peek_message(message, device->get_window())) {
                          platform::dispatch_message(message);
                          // quit stays true once seen, and the last argument bounds the wait, so
                          // the test ends with quit still false when no quit came.
                          quit = quit || message.message == OpenGLDeviceC::WM_DEVICE_QUIT;
                        }
                      },
                      300);
  EXPECT_FALSE(quit);
}

TEST_F(OpenGLDeviceTest, AResizeFromOutsideRefitsTheLayout) {
  auto device = make_device(400, 300);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 400, 300, 0, nullptr));
  // Only the window changes; the device learns the new size from the configure message dispatched
  // below.
  ASSERT_TRUE(x11_test::resize(device->get_window()->id(), 800, 300));
  ViewportC* viewport = viewport_of(*device);
  x11_test::run_until([&] { return viewport->get_width() == 800; },
                      [&] {
                        platform::WindowMessage message;
                        while (platform::peek_message(message, device->get_window())) {
                          platform::dispatch_message(message);
                        }
                      });
  ASSERT_EQ(viewport->get_width(), 800);
  EXPECT_EQ(viewport->get_height(), 300);
  // 4:3 frame in a 8:3 window: the layout is twice as wide, the frame centred.
  EXPECT_FLOAT_EQ(viewport->get_layout().min.x, -200.0f);
  EXPECT_FLOAT_EQ(viewport->get_layout().max.x, 600.0f);
  EXPECT_FLOAT_EQ(viewport->get_layout().min.y, 0.0f);
  EXPECT_FLOAT_EQ(viewport->get_layout().max.y, 300.0f);
}

TEST_F(OpenGLDeviceTest, WindowsShareOneMainContextUntilTheLastGoes) {
  // No window may be open here, or the static main context would already exist.
  EXPECT_EQ(OpenGLDeviceC::get_main_context(), nullptr);
  auto first = make_device(64, 64);
  auto second = make_device(64, 64);
  ASSERT_TRUE(first->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
  platform::GlxContext* main_context = OpenGLDeviceC::get_main_context();
  ASSERT_NE(main_context, nullptr);
  ASSERT_TRUE(second->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
  EXPECT_EQ(OpenGLDeviceC::get_main_context(), main_context);
  EXPECT_EQ(OpenGLDeviceC::get_main_context_users(), 2);

  // A texture made in one window's context is known in the other's.
  first->activate();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindTexture(GL_TEXTURE_2D, 0);
  second->activate();
  // The windows' contexts share objects through the main context, so a name made in one is a
  // texture in the other.
  EXPECT_TRUE(glIsTexture(texture));

  first->destroy();
  EXPECT_EQ(first->get_window(), nullptr);
  EXPECT_EQ(OpenGLDeviceC::get_main_context(), main_context);
  EXPECT_EQ(OpenGLDeviceC::get_main_context_users(), 1);
  // destroy gives back its use of the main context only once, so a repeated call leaves the count
  // at 1.
  first->destroy();  // a second destroy gives nothing back twice
  EXPECT_EQ(OpenGLDeviceC::get_main_context_users(), 1);
  // Destroying the device frees its window, and the last user's going frees the main context.
  second.reset();
  EXPECT_EQ(OpenGLDeviceC::get_main_context(), nullptr);
  EXPECT_EQ(OpenGLDeviceC::get_main_context_users(), 0);
}

TEST_F(OpenGLDeviceTest, DeviceContextReleasesTheWindows) {
  {
    DeviceContextC context;
    auto device = make_device(64, 64);
    ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
    const unsigned long id = device->get_window()->id();
    // The context takes ownership of the device, and remove_device by class id destroys it
    // together with its X window.
    context.add_device(device.release());
    EXPECT_NE(platform::X11Window::find(id), nullptr);
    context.remove_device(CLASS_OPENGL_DEVICE);
    EXPECT_EQ(platform::X11Window::find(id), nullptr);
    EXPECT_EQ(context.get_device_count(), 0);
  }
  EXPECT_EQ(OpenGLDeviceC::get_main_context(), nullptr);
}

TEST_F(OpenGLDeviceTest, FullscreenSwitchesTheModeAndRestoresIt) {
  platform::DisplayMode desktop;
  ASSERT_TRUE(platform::current_display_mode(desktop));
  auto device = make_device(640, 480);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 3, 640, 480, 0, nullptr));
  // Mode 3 switches the display mode and makes an override-redirect window that covers the screen.
  EXPECT_TRUE(device->display_mode_changed());
  EXPECT_TRUE(x11_test::override_redirect(device->get_window()->id()));
  // Right after the switch the viewport has the requested size; the window covers the
  // screen (Xvfb's one mode is at least 640 x 480), and once its size has come in as a message
  // the viewport follows the window.
  EXPECT_EQ(viewport_of(*device)->get_width(), 640);
  EXPECT_EQ(viewport_of(*device)->get_height(), 480);
  // The window reaches the desktop width only after its configure message is dispatched, and then
  // the viewport follows it.
  x11_test::run_until([&] { return device->get_window()->width() == desktop.width; },
                      [&] {
                        platform::WindowMessage message;
                        while (platform::peek_message(message, device->get_window())) {
                          platform::dispatch_message(message);
                        }
                      });
  EXPECT_EQ(device->get_window()->width(), desktop.width);
  EXPECT_EQ(viewport_of(*device)->get_width(), desktop.width);
  EXPECT_EQ(viewport_of(*device)->get_height(), desktop.height);
  device->activate();
  device->clear(15, ColorC(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
  EXPECT_EQ(read_back(320, 240).g, 255);
  device->destroy();
  // destroy restores the desktop mode, both for the device and for the platform layer.
  EXPECT_FALSE(device->display_mode_changed());
  EXPECT_FALSE(platform::display_mode_changed());
  platform::DisplayMode after;
  ASSERT_TRUE(platform::current_display_mode(after));
  EXPECT_EQ(after.width, desktop.width);
  EXPECT_EQ(after.height, desktop.height);
}

TEST_F(OpenGLDeviceTest, FullscreenWithoutAFittingModeLeavesNoWindow) {
  auto holder = make_device(64, 64);
  // This window keeps the main context alive, so the failed windows below must leave its user
  // count unchanged.
  ASSERT_TRUE(holder->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
  const int users = OpenGLDeviceC::get_main_context_users();
  const int number = OpenGLDeviceC::get_window_counter();
  struct Case {
    int width, height, bits;
  };
  // Larger than any mode; and a depth that X cannot switch to (every mode has the desktop's).
  const int other_depth = platform::desktop_bits_per_pixel() == 16 ? 32 : 16;
  for (const Case& c : {Case{20000, 20000, 0}, Case{64, 64, other_depth}}) {
    auto device = make_device(c.width, c.height);
    // Each case fails before a window exists, so no title number is used.
    EXPECT_FALSE(device->create_window(nullptr, nullptr, 123, 3, c.width, c.height, c.bits, nullptr));
    EXPECT_EQ(device->get_window(), nullptr);
    EXPECT_FALSE(device->display_mode_changed());
  }
  EXPECT_EQ(OpenGLDeviceC::get_window_counter(), number);
  // The failed windows gave back only what they took: the other window keeps the context.
  EXPECT_EQ(OpenGLDeviceC::get_main_context_users(), users);
  EXPECT_NE(OpenGLDeviceC::get_main_context(), nullptr);
}

TEST_F(OpenGLDeviceTest, ChildAndUnknownModes) {
  auto device = make_device(64, 64);
  const int number = OpenGLDeviceC::get_window_counter();
  // Mode 1 fails without using a title number.
  EXPECT_FALSE(device->create_window(nullptr, nullptr, 123, 1, 64, 64, 0, nullptr));
  EXPECT_EQ(OpenGLDeviceC::get_window_counter(), number);
  // Any other mode makes no window but succeeds.
  EXPECT_TRUE(device->create_window(nullptr, nullptr, 123, 7, 64, 64, 0, nullptr));
  EXPECT_EQ(device->get_window(), nullptr);
  EXPECT_EQ(OpenGLDeviceC::get_window_counter(), number + 1);
}

TEST_F(OpenGLDeviceTest, SetFullscreenAndBackToWindowed) {
  auto device = make_device(320, 240);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 320, 240, 0, nullptr));
  const Box2C layout = viewport_of(*device)->get_layout();
  platform::DisplayMode desktop;
  ASSERT_TRUE(platform::current_display_mode(desktop));
  // Switching from a framed window to fullscreen makes the viewport follow the desktop width.
  ASSERT_TRUE(device->set_fullscreen(320, 240, 0));
  EXPECT_EQ(device->get_mode(), 3);
  EXPECT_TRUE(device->display_mode_changed());
  EXPECT_EQ(viewport_of(*device)->get_width(), desktop.width);
  // Going back to windowed restores the 320 width and the layout saved before the switch.
  ASSERT_TRUE(device->set_windowed());
  EXPECT_EQ(device->get_mode(), 2);
  EXPECT_FALSE(device->display_mode_changed());
  EXPECT_EQ(viewport_of(*device)->get_width(), 320);
  EXPECT_FLOAT_EQ(viewport_of(*device)->get_layout().max.x, layout.max.x);
}

TEST_F(OpenGLDeviceTest, RenderTargetAnswersTheBuffersViewport) {
  auto device = make_device(64, 64);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 123, 2, 64, 64, 0, nullptr));
  ViewportC* own = viewport_of(*device);
  std::unique_ptr<GraphicsBufferC, void (*)(GraphicsBufferC*)> buffer(device->create_buffer(),
                                                                      [](GraphicsBufferC* b) { b->release(); });
  ASSERT_TRUE(buffer->init(1, 32, 32));
  // While the buffer is the target, the device's viewport query returns the buffer's viewport. The
  // return values checked here are what the device answers for a first set, a repeated set and a
  // clear.
  EXPECT_EQ(device->set_render_target(buffer.get()), nullptr);
  EXPECT_EQ(viewport_of(*device), buffer->query_interface(SUPERCLASS_VIEWPORT));
  EXPECT_EQ(device->set_render_target(buffer.get()), buffer.get());
  EXPECT_EQ(device->set_render_target(nullptr), nullptr);
  EXPECT_EQ(viewport_of(*device), own);
  // Clearing the target leaves the device's own context current.
  EXPECT_TRUE(device->get_glrc()->is_current());
}

}  // namespace
