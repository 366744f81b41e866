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
#include "tests/private_x_server.h"

namespace {

// A private Xvfb with the smallest client limit it allows.
class FullXServer {
 public:
  // `resets`: the server starts afresh whenever its last client leaves, as it does unless
  // told otherwise.
  bool start(bool resets = false) {
    std::vector<std::string> options{"-maxclients", "64"};
    if (!resets) options.push_back("-noreset");
    return server_.start("64x64x24", options);
  }
  // Connects until the server refuses; true when it did refuse.
  bool fill() {
    while (held_.size() < 1000) {
      Display* display = XOpenDisplay(name());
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
  }
  const char* name() const { return server_.display().c_str(); }

 private:
  test_x::PrivateXServer server_;  // outlives the clients held, which close first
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
