// A server that turns clients away for a moment is asked again: a private Xvfb with the
// smallest client limit, filled up by the test, takes the connection once the test lets one
// of its own go.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11_display.h"

namespace {

// A private Xvfb on a free display number, with the smallest client limit it allows; stopped
// by its pid.
class FullXServer {
 public:
  // `resets`: the server starts afresh whenever its last client leaves, as it does unless
  // told otherwise.
  bool start(bool resets = false) {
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
      std::vector<const char*> argv{"Xvfb",     "-displayfd", "3",   "-maxclients", "64",
                                    "-screen",  "0",          "64x64x24", "-nolisten", "tcp"};
      if (!resets) argv.push_back("-noreset");
      argv.push_back(nullptr);
      ::execv("/usr/bin/Xvfb", const_cast<char* const*>(argv.data()));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
    ::close(fds[0]);
    if (number.empty()) return false;
    name_ = ":" + number;
    return true;
  }
  // Connects until the server refuses; true when it did refuse.
  bool fill() {
    while (held_.size() < 1000) {
      Display* display = XOpenDisplay(name_.c_str());
      if (display == nullptr) return !held_.empty();
      held_.push_back(display);
    }
    return false;
  }
  void let_one_go() {
    XCloseDisplay(held_.back());
    held_.pop_back();
  }
  ~FullXServer() {
    for (Display* display : held_) XCloseDisplay(display);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  const char* name() const { return name_.c_str(); }

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::vector<Display*> held_;
};

bool full_server_connect(const char* name, Display*& opened) {
  opened = XOpenDisplay(name);
  return opened != nullptr;
}

TEST(ConnectWithPatience, AFullServerTakesTheClientOnceOneLeaves) {
  FullXServer server;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(server.fill());
  std::atomic<int> attempts{0};
  Display* opened = nullptr;
  bool connected = false;
  std::thread client([&] {
    connected = platform::connect_with_patience(
        server.name(), std::chrono::seconds(60),
        [&] { return full_server_connect(server.name(), opened); }, &attempts);
  });
  // Refused at least once before there is room.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (attempts.load() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(attempts.load(), 2);
  server.let_one_go();
  client.join();
  EXPECT_TRUE(connected);
  ASSERT_NE(opened, nullptr);
  EXPECT_GT(attempts.load(), 1);
  XCloseDisplay(opened);
}

TEST(ConnectWithPatience, AServerThatStaysFullIsAskedAgainThenGivenUp) {
  FullXServer server;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(server.fill());
  std::atomic<int> attempts{0};
  Display* opened = nullptr;
  EXPECT_FALSE(platform::connect_with_patience(
      server.name(), std::chrono::milliseconds(300),
      [&] { return full_server_connect(server.name(), opened); }, &attempts));
  EXPECT_EQ(opened, nullptr);
  EXPECT_GT(attempts.load(), 1);
}

// A client that connects while the server starts afresh is dropped (about one in ten here, one
// after another): each connection below is the server's only client, so each leaves a reset
// behind it for the next.
TEST(ConnectWithPatience, AServerStartingAfreshTakesTheClientAfterwards) {
  FullXServer server;
  ASSERT_TRUE(server.start(true));
  int turned_away = 0;
  for (int i = 0; i < 40; ++i) {
    std::atomic<int> attempts{0};
    Display* opened = nullptr;
    ASSERT_TRUE(platform::connect_with_patience(
        server.name(), std::chrono::seconds(20),
        [&] { return full_server_connect(server.name(), opened); }, &attempts))
        << "connection " << i;
    XSync(opened, False);
    XCloseDisplay(opened);
    turned_away += attempts.load() - 1;
  }
  RecordProperty("turned_away", turned_away);
}

}  // namespace
