// Drives the real setup dialog of the executable through X events (xdotool), as a person
// would: no unattended answers. Each test has an X server of its own, so that windows of
// tests running alongside cannot cover the dialog or take its clicks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "player_fixture.h"
#include "tests/private_x_server.h"

namespace {

using player_test::TempDir;
using test_x::PrivateXServer;

// xdotool's output, its errors kept apart: a search that meets a window going away, or that
// cannot connect, says so on stderr.
struct XdotoolRun {
  std::string output;
  std::string errors;
};

XdotoolRun run_xdotool(const std::vector<std::string>& args, const TempDir& dir,
                       const std::string& display) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  player_test::ChildProcess child(player_test::ChildProcess::Errors::apart);
  XdotoolRun run;
  if (!child.start(argv, dir.path(), {{"DISPLAY", display}})) return run;
  child.wait(20);
  run.output = child.output();
  run.errors = child.errors();
  return run;
}

// The first line of the text that is a window id (a number), or "".
std::string window_id_in(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
    start = end + 1;
  }
  return std::string();
}

// Whether the child has ended, leaving it to be reaped by ChildProcess::wait.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// How often the line occurs in the text.
size_t count_of(const std::string& text, const std::string& line) {
  size_t count = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

// Points on the controls in dialog units; the window is 266 x 195 units of whatever font the
// dialog found, so its size gives the units' pixels.
struct DialogPoint {
  int x;
  int y;
};
constexpr DialogPoint kFullscreen{13, 188};
constexpr DialogPoint kList{83, 187};
constexpr DialogPoint kRun{195, 187};
constexpr DialogPoint kExit{243, 187};
constexpr int kDialogWidth = 266;
constexpr int kDialogHeight = 195;

// The value of NAME=value in xdotool's shell-style output, or -1.
int shell_value(const std::string& output, const std::string& name) {
  const std::size_t at = output.find(name + "=");
  return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + name.size() + 1);
}

class SetupDialog : public ::testing::Test {
 protected:
  // Starts the dialog on a server of its own. A failed step is a fatal failure: the test calls
  // it through ASSERT_NO_FATAL_FAILURE and ends with it.
  void start() {
    ASSERT_TRUE(server_.start());
    demo_ = player_test::install_demo(dir_);
    player_test::EnvChanges env = player_test::unattended_env(dir_.path());
    env["SORVANTE_UNATTENDED"] = std::nullopt;
    env["SORVANTE_DEBUG"] = "1";
    env["DISPLAY"] = server_.display();
    env["XAUTHORITY"] = std::nullopt;
    ASSERT_TRUE(child_.start({demo_}, dir_.path(), env));
    ASSERT_NO_FATAL_FAILURE(find_window(SORVANTE_WELCOME_TEXT_FOR_TESTS));
    // Mapped is not yet ready: the dialog says so after its first draw.
    ASSERT_TRUE(wait_for_line("Setup dialog: ready\n", 0)) << child_.output();
    const XdotoolRun geometry =
        run_xdotool({"getwindowgeometry", "--shell", window_}, dir_, server_.display());
    width_ = shell_value(geometry.output, "WIDTH");
    height_ = shell_value(geometry.output, "HEIGHT");
    ASSERT_GT(width_, 0) << geometry.output << geometry.errors;
    ASSERT_GT(height_, 0) << geometry.output << geometry.errors;
  }
  // Searches for the visible window titled exactly so, and keeps its id, until it is found,
  // the child ends or a deadline far beyond a busy machine's delays passes.
  void find_window(const std::string& title) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    XdotoolRun search;
    while (std::chrono::steady_clock::now() < deadline && !has_exited(child_.pid())) {
      search = run_xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, dir_,
                           server_.display());
      window_ = window_id_in(search.output);
      if (!window_.empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    FAIL() << "no window \"" << title << "\"; the last search said: " << search.output
           << search.errors << "\nthe dialog said: " << child_.output();
  }
  // Waits until the child's debugger output holds the line more often than `seen` times,
  // or the child ends, or a deadline far beyond a busy machine's delays passes.
  bool wait_for_line(const std::string& line, size_t seen) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      if (count_of(child_.output(), line) > seen) return true;
      if (std::chrono::steady_clock::now() >= deadline || has_exited(child_.pid())) {
        return count_of(child_.output(), line) > seen;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Clicks at the point and, given a line, waits until the dialog has handled the click and
  // said so; a click left unhandled is a fatal failure.
  void click(DialogPoint at, const char* button = "1",
             const std::string& handled = std::string()) {
    const size_t seen = handled.empty() ? 0 : count_of(child_.output(), handled);
    const int x = at.x * width_ / kDialogWidth;
    const int y = at.y * height_ / kDialogHeight;
    run_xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                 "click", button}, dir_, server_.display());
    if (!handled.empty()) {
      ASSERT_TRUE(wait_for_line(handled, seen)) << handled << child_.output();
    }
  }

  PrivateXServer server_;  // outlives the child, which is stopped first
  TempDir dir_;
  std::string demo_;
  player_test::ChildProcess child_;
  std::string window_;
  int width_ = 0;  // the window's client size in pixels
  int height_ = 0;
};

TEST_F(SetupDialog, UncheckingFullscreenDisablesTheListAndRunStoresTheChoice) {
  ASSERT_NO_FATAL_FAILURE(start());
  // The wheel moves the list from 800x600 to 1024x768.
  ASSERT_NO_FATAL_FAILURE(click(kList, "5", "Setup dialog: resolution 4\n"));
  ASSERT_NO_FATAL_FAILURE(click(kFullscreen, "1", "Setup dialog: fullscreen 0, list disabled\n"));
  // Ignored by the insensitive list; X hands the dialog its events in order, so it has been
  // passed over by the time the click on run arrives.
  click(kList, "5");
  click(kRun);
  const int code = child_.wait(180);  // run plays the whole show
  const std::string output = child_.output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Setup dialog: run, fullscreen 0, resolution 4"), std::string::npos) << output;
  EXPECT_EQ(count_of(output, "Setup dialog: resolution "), 1u) << output;
}

TEST_F(SetupDialog, ExitEndsWithCode0AndStartsNothing) {
  ASSERT_NO_FATAL_FAILURE(start());
  click(kExit);
  const int code = child_.wait(30);
  const std::string output = child_.output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("Setup dialog: run"), std::string::npos) << output;
  EXPECT_EQ(output.find("Loading progress"), std::string::npos) << output;
}

}  // namespace
