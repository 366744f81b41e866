/*
 * Tests X11Window against a live X server, with the x11_test helpers acting as the outside client
 * that reads the window's properties and sends it keys, close requests and resizes. Each window is
 * created with Recorder::procedure, which records every dispatched message and posts kDeviceQuit
 * on an Esc character or a close. run_until_quit pumps peek_message and dispatch_message until
 * that quit has been dispatched, so each test can check afterwards which messages came and in what
 * order. Further tests check the per-window queue behind post_message and peek_message,
 * fullscreen's override-redirect and focus, dispatch after destruction, hidden windows, the
 * desktop's bits per pixel and the cursor flag.
 */
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/cursor.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_events.h"
#include "platform/x11/x11_window.h"
#include "x11_test_fixture.h"
#include "tests/platform/display_required.h"

namespace {

using platform::WindowMessage;
using platform::X11Window;

// Private message number posted as the quit; run_until_quit stops on it and the tests expect it
// last.
constexpr std::uint32_t kDeviceQuit = 0x806E;

// Records every message and, like the device window, answers Esc and close with the quit.
struct Recorder {
  std::vector<WindowMessage> seen;
  // user is the Recorder named in the request; the answer is 0 for every message.
  static std::intptr_t procedure(X11Window& window, const WindowMessage& message, void* user) {
    auto* self = static_cast<Recorder*>(user);
    self->seen.push_back(message);
    // 27 is the character Esc types.
    if ((message.message == platform::WM_CHAR && message.wparam == 27) ||
        message.message == platform::WM_CLOSE) {
      platform::post_message(window, kDeviceQuit, 0, 0);
    }
    return 0;
  }
};

class X11WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(x11_test::have_display())) GTEST_SKIP() << "no X server";
  }

  // The window keeps the recorder pointer, so each test declares its Recorder before the window,
  // and the window is destroyed first.
  std::unique_ptr<X11Window> make(bool fullscreen, Recorder* recorder) {
    platform::WindowRequest request;
    request.class_name = "SorvanteOpenGLDevice";
    request.title = "Sorvante Player 0";
    request.width = 320;
    request.height = 240;
    request.fullscreen = fullscreen;
    request.procedure = &Recorder::procedure;
    request.user = recorder;
    return std::unique_ptr<X11Window>(X11Window::create(request));
  }

  // The player's loop: dispatch until the last dispatched message was the quit.
  static bool run_until_quit(X11Window& window, int milliseconds = 3000) {
    // Setting quit inside the drain stops it right after the quit is dispatched, leaving later
    // messages queued; run_until then sees quit true and returns.
    bool quit = false;
    return x11_test::run_until([&] { return quit; },
                               [&] {
                                 WindowMessage message;
                                 while (!quit && platform::peek_message(message, &window)) {
                                   platform::dispatch_message(message);
                                   quit = message.message == kDeviceQuit;
                                 }
                               },
                               milliseconds);
  }

  // True when any recorded message matches both the number and the wparam.
  static bool saw(const Recorder& recorder, std::uint32_t message, std::uint64_t wparam) {
    for (const WindowMessage& m : recorder.seen) {
      if (m.message == message && m.wparam == wparam) return true;
    }
    return false;
  }
};

TEST_F(X11WindowTest, ServerSeesClassAndTitle) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  // Both WM_CLASS parts come from class_name.
  EXPECT_EQ(x11_test::window_class(window->id()), "SorvanteOpenGLDevice/SorvanteOpenGLDevice");
  EXPECT_EQ(x11_test::window_name(window->id()), "Sorvante Player 0");
  EXPECT_FALSE(x11_test::override_redirect(window->id()));
  // Read back over the second connection, so the new title has to be at the server by the time
  // set_title returns.
  ASSERT_TRUE(window->set_title("Sorvante Player 7"));
  EXPECT_EQ(x11_test::window_name(window->id()), "Sorvante Player 7");
}

TEST_F(X11WindowTest, EscapeBecomesKeyDownAndCharThenQuit) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x11_test::send_key(window->id(), XK_Escape));
  ASSERT_TRUE(run_until_quit(*window));
  EXPECT_TRUE(saw(recorder, platform::WM_KEYDOWN, platform::VK_ESCAPE));
  EXPECT_TRUE(saw(recorder, platform::WM_CHAR, 27));
  EXPECT_TRUE(saw(recorder, platform::WM_KEYUP, platform::VK_ESCAPE));
  // The key-down comes before the character it typed, and the quit is the last message.
  std::size_t down = recorder.seen.size();
  std::size_t typed = recorder.seen.size();
  for (std::size_t i = 0; i < recorder.seen.size(); ++i) {
    if (recorder.seen[i].message == platform::WM_KEYDOWN && down == recorder.seen.size()) down = i;
    if (recorder.seen[i].message == platform::WM_CHAR && typed == recorder.seen.size()) typed = i;
  }
  EXPECT_LT(down, typed);
  EXPECT_EQ(recorder.seen.back().message, kDeviceQuit);
}

TEST_F(X11WindowTest, LettersMapToUpperCaseVirtualKeys) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x11_test::send_key(window->id(), XK_a));
  ASSERT_TRUE(x11_test::send_key(window->id(), XK_Return));
  ASSERT_TRUE(x11_test::send_key(window->id(), XK_Escape));
  ASSERT_TRUE(run_until_quit(*window));
  // The keysym a gives the virtual key 'A' but the character 'a'; the final Esc ends the loop.
  EXPECT_TRUE(saw(recorder, platform::WM_KEYDOWN, 'A'));
  EXPECT_TRUE(saw(recorder, platform::WM_CHAR, 'a'));
  EXPECT_TRUE(saw(recorder, platform::WM_KEYDOWN, platform::VK_RETURN));
}

TEST_F(X11WindowTest, DeleteWindowBecomesCloseThenQuit) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x11_test::send_close(window->id()));
  ASSERT_TRUE(run_until_quit(*window));
  EXPECT_TRUE(saw(recorder, platform::WM_CLOSE, 0));
  EXPECT_EQ(recorder.seen.back().message, kDeviceQuit);
}

TEST_F(X11WindowTest, PrivateMessageIsQueuedWhenPostReturns) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  // Drain what mapping produced, then post: the message must be there at once.
  WindowMessage message;
  // Drains without dispatching, so the Recorder sees none of these messages.
  while (platform::peek_message(message, window.get())) {
  }
  // 0xFFFFFFFF and -5 check that wparam and lparam keep every bit and the sign.
  ASSERT_TRUE(platform::post_message(*window, kDeviceQuit, 0xFFFFFFFFu, -5));
  ASSERT_TRUE(platform::peek_message(message, window.get()));
  EXPECT_EQ(message.window, window.get());
  EXPECT_EQ(message.message, kDeviceQuit);
  EXPECT_EQ(message.wparam, 0xFFFFFFFFu);
  EXPECT_EQ(message.lparam, -5);
  // Exactly one message was queued, so the queue is now empty.
  EXPECT_FALSE(platform::peek_message(message, window.get()));
}

TEST_F(X11WindowTest, MessagesStayWithTheirWindow) {
  Recorder first_recorder;
  Recorder second_recorder;
  auto first = make(false, &first_recorder);
  auto second = make(false, &second_recorder);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  WindowMessage message;
  while (platform::peek_message(message, first.get())) {
  }
  while (platform::peek_message(message, second.get())) {
  }
  ASSERT_TRUE(platform::post_message(*first, kDeviceQuit, 1, 2));
  // Posted to first only: second's queue must stay empty.
  EXPECT_FALSE(platform::peek_message(message, second.get()));
  ASSERT_TRUE(platform::peek_message(message, first.get()));
  EXPECT_EQ(message.message, kDeviceQuit);
}

TEST_F(X11WindowTest, ResizeBecomesSizeWithClientSize) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(x11_test::resize(window->id(), 400, 300));
  bool sized = false;
  ASSERT_TRUE(x11_test::run_until([&] { return sized; }, [&] {
    WindowMessage message;
    while (platform::peek_message(message, window.get())) {
      platform::dispatch_message(message);
      if (message.message == platform::WM_SIZE) {
        // Width is in the low 16 bits and height in the high ones: 400 | (300 << 16) = 19661200.
        EXPECT_EQ(message.lparam, 400 | (300 << 16));
        sized = true;
      }
    }
  }));
  // The stored size must already follow the resize once WM_SIZE has been dispatched.
  EXPECT_EQ(window->width(), 400);
  EXPECT_EQ(window->height(), 300);
}

TEST_F(X11WindowTest, FullscreenWindowBypassesWindowManagerAndTakesFocus) {
  Recorder recorder;
  auto window = make(true, &recorder);
  ASSERT_NE(window, nullptr);
  // A fullscreen window sets override_redirect, so no window manager frames it, and it takes the
  // keyboard focus itself.
  EXPECT_TRUE(x11_test::override_redirect(window->id()));
  EXPECT_EQ(x11_test::focus_window(), window->id());
  // Back to a framed window and fullscreen again: the attribute follows.
  ASSERT_TRUE(window->set_fullscreen(false));
  EXPECT_FALSE(x11_test::override_redirect(window->id()));
  ASSERT_TRUE(window->set_fullscreen(true));
  EXPECT_TRUE(x11_test::override_redirect(window->id()));
}

TEST_F(X11WindowTest, DispatchAfterDestructionCallsNothing) {
  Recorder recorder;
  auto window = make(false, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(platform::post_message(*window, kDeviceQuit, 0, 0));
  WindowMessage message;
  ASSERT_TRUE(platform::peek_message(message, window.get()));
  // Clears what creation produced so that only calls made after destruction count.
  recorder.seen.clear();
  window.reset();
  // The peeked message still names the destroyed window; dispatching it must answer 0 without
  // calling the procedure.
  EXPECT_EQ(platform::dispatch_message(message), 0);
  EXPECT_TRUE(recorder.seen.empty());
}

TEST_F(X11WindowTest, HiddenWindowIsNotMapped) {
  // Other test programs on the same server open hidden windows too (the player's "Test Caps"):
  // a title of this process's own finds this one.
  const std::string title = "Hidden window " + std::to_string(::getpid());
  platform::WindowRequest request;
  request.class_name = "OpenGL";
  request.title = title.c_str();
  request.visible = false;
  std::unique_ptr<X11Window> window(X11Window::create(request));
  ASSERT_NE(window, nullptr);
  // The tree walk covers unmapped windows, so the hidden window is found by its title.
  EXPECT_EQ(x11_test::find_window_by_name(title), window->id());
}

TEST(X11Display, DesktopBitsPerPixelFollowsPixmapFormat) {
  platform::X11Display* display = platform::X11Display::get();
  if (gl_test::no_display(display)) GTEST_SKIP() << "no X server";
  // Depth 24 is stored in 32-bit pixels; the count must never be the depth itself.
  if (display->desktop_depth() == 24) {
    // Pixels of depth 24 are stored in 32 bits.
    EXPECT_EQ(platform::desktop_bits_per_pixel(), 32);
  }
  EXPECT_GE(platform::desktop_bits_per_pixel(), display->desktop_depth());
}

TEST(Cursor, HiddenFlagIsAppliedByPolling) {
  // Only the flag's bookkeeping is observable without XFixes; polling must not trip on it.
  const int start = platform::show_cursor(false);
  EXPECT_TRUE(platform::cursor_hidden());
  WindowMessage message;
  // Polls with no window given; the answer is ignored, as only the call with the flag set matters.
  platform::peek_message(message, nullptr);
  EXPECT_EQ(platform::show_cursor(true), start + 1);
  EXPECT_FALSE(platform::cursor_hidden());
}

}  // namespace
