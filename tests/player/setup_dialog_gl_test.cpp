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
#include <string>
#include <thread>

#include "player_fixture.h"

namespace {

using player_test::TempDir;

// A private Xvfb on a free display number, started in a session of its own and stopped by
// its pid.
class PrivateXServer {
 public:
  bool start() {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      ::setsid();
      ::close(fds[0]);
      ::dup2(fds[1], 3);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

std::string run_xdotool(const std::vector<std::string>& args, const TempDir& dir,
                        const std::string& display) {
  std::vector<std::string> argv{"/usr/bin/xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string output;
  player_test::run_program(argv, dir.path(), {{"DISPLAY", display}}, output, 20);
  return output;
}

// The id of the visible window titled exactly so, or "" after the timeout.
std::string find_window(const std::string& title, const TempDir& dir, const std::string& display,
                        int timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string id =
        run_xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}, dir, display);
    const std::size_t end = id.find('\n');
    if (end != std::string::npos && end > 0) return id.substr(0, end);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::string();
}

// Control centres in pixels: dialog units x 6/4 across, x 13/8 down.
constexpr int kFullscreenX = 20, kFullscreenY = 305;
constexpr int kListX = 124, kListY = 304;
constexpr int kRunX = 292, kRunY = 304;
constexpr int kExitX = 364, kExitY = 304;

class SetupDialog : public ::testing::Test {
 protected:
  void start() {
    ASSERT_TRUE(server_.start());
    demo_ = player_test::install_demo(dir_);
    player_test::EnvChanges env = player_test::unattended_env(dir_.path());
    env["SORVANTE_UNATTENDED"] = std::nullopt;
    env["SORVANTE_DEBUG"] = "1";
    env["DISPLAY"] = server_.display();
    env["XAUTHORITY"] = std::nullopt;
    ASSERT_TRUE(child_.start({demo_}, dir_.path(), env));
    window_ = find_window(SORVANTE_WELCOME_TEXT_FOR_TESTS, dir_, server_.display(), 30);
    ASSERT_FALSE(window_.empty()) << child_.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it draw
  }
  void click(int x, int y, const char* button = "1") {
    run_xdotool({"mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                 "click", button}, dir_, server_.display());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }

  PrivateXServer server_;  // outlives the child, which is stopped first
  TempDir dir_;
  std::string demo_;
  player_test::ChildProcess child_;
  std::string window_;
};

TEST_F(SetupDialog, UncheckingFullscreenDisablesTheListAndRunStoresTheChoice) {
  start();
  click(kListX, kListY, "5");  // the wheel moves the list from 800x600 to 1024x768
  click(kFullscreenX, kFullscreenY);  // unchecked: the list is insensitive now
  click(kListX, kListY, "5");  // ignored by the insensitive list
  click(kRunX, kRunY);
  const int code = child_.wait(90);
  const std::string output = child_.output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Setup dialog: run, fullscreen 0, resolution 4"), std::string::npos) << output;
}

TEST_F(SetupDialog, ExitEndsWithCode0AndStartsNothing) {
  start();
  click(kExitX, kExitY);
  const int code = child_.wait(30);
  const std::string output = child_.output();
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("Setup dialog: run"), std::string::npos) << output;
  EXPECT_EQ(output.find("Loading progress"), std::string::npos) << output;
}

}  // namespace
