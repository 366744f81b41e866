// A server that turns clients away for a moment is asked again: a private Xvfb with the
// smallest client limit, filled up by the test, takes the connection once the test lets one
// of its own go. One that turns the client away for good (its authorisation, a screen it
// lacks) is asked once.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11_display.h"
#include "tests/private_x_server.h"
#include "tests/x_authority_file.h"

namespace {

// An environment variable set for the scope, put back as it was at its end.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A private Xvfb with the smallest client limit it allows.
class FullXServer {
 public:
  // `resets`: the server starts afresh whenever its last client leaves, as it does unless
  // told otherwise. `authority`: the file of the cookie a client must show, when it asks for
  // one.
  bool start(bool resets = false, const std::string& authority = std::string()) {
    std::vector<std::string> options{"-maxclients", "64"};
    if (!resets) options.push_back("-noreset");
    if (!authority.empty()) options.insert(options.end(), {"-auth", authority});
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

// Fills the server, then connects through `connect_with_patience` with the name given (null:
// the one DISPLAY holds, as the program's own connections do) on a thread of its own, and
// lets a client of the server go once the server has turned the connection away at least
// once. True when the connection was made; `attempts` counts the calls.
bool connects_once_one_leaves(FullXServer& server, const char* name_given,
                              std::atomic<int>& attempts) {
  if (!server.fill()) return false;
  Display* opened = nullptr;
  bool connected = false;
  std::atomic<bool> finished{false};
  std::thread client([&] {
    connected = platform::connect_with_patience(
        name_given, std::chrono::seconds(60),
        [&] { return full_server_connect(name_given, opened); }, &attempts);
    finished = true;
  });
  // Refused at least once before there is room; a call that gave up at once ends the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (attempts.load() < 2 && !finished && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  server.let_one_go();
  client.join();
  if (opened != nullptr) XCloseDisplay(opened);
  return connected && opened != nullptr;
}

TEST(ConnectWithPatience, AFullServerTakesTheClientOnceOneLeaves) {
  FullXServer server;
  ASSERT_TRUE(server.start());
  std::atomic<int> attempts{0};
  EXPECT_TRUE(connects_once_one_leaves(server, server.name(), attempts));
  EXPECT_GT(attempts.load(), 1);
}

// The program's own connections name no display: the one DISPLAY names is asked again.
TEST(ConnectWithPatience, WithoutANameTheServerThatDisplayNamesIsAskedAgain) {
  FullXServer server;
  ASSERT_TRUE(server.start());
  const ScopedVariable display("DISPLAY", server.name());
  std::atomic<int> attempts{0};
  EXPECT_TRUE(connects_once_one_leaves(server, nullptr, attempts));
  EXPECT_GT(attempts.load(), 1);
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

// A server that asks for a cookie turns away, for good, a client without one or with another,
// and one that names a screen it lacks: each is called once, named or through DISPLAY. The
// right cookie is taken at the first call, so the others were refused for what they showed.
TEST(ConnectWithPatience, ARefusalForGoodEndsAtTheFirstCall) {
  const test_x::AuthorityFile right('k');
  const test_x::AuthorityFile none(std::nullopt);
  const test_x::AuthorityFile other('o');
  for (const test_x::AuthorityFile* file : {&right, &none, &other}) {
    ASSERT_FALSE(file->path().empty());
  }
  FullXServer server;
  ASSERT_TRUE(server.start(false, right.path()));
  const struct {
    const char* what;
    const test_x::AuthorityFile& client;
    const char* screen;
    bool connects;
  } cases[] = {
      {"no cookie", none, "", false},
      {"another cookie", other, "", false},
      {"a screen it lacks", right, ".1", false},
      {"the right cookie", right, "", true},
  };
  for (const auto& c : cases) {
    for (const bool named : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (named ? ", named" : ", through DISPLAY"));
      const ScopedVariable authority("XAUTHORITY", c.client.path());
      const std::string name = std::string(server.name()) + c.screen;
      const ScopedVariable display("DISPLAY", name);
      const char* name_given = named ? name.c_str() : nullptr;
      std::atomic<int> attempts{0};
      Display* opened = nullptr;
      // Patience enough for several more calls: the first answer must end it.
      EXPECT_EQ(platform::connect_with_patience(
                    name_given, std::chrono::seconds(2),
                    [&] { return full_server_connect(name_given, opened); }, &attempts),
                c.connects);
      EXPECT_EQ(attempts.load(), 1);
      if (opened != nullptr) XCloseDisplay(opened);
    }
  }
}

// A client that connects while the server starts afresh is dropped (about one in ten here, one
// after another): each connection below is the server's only client, so each leaves a reset
// behind it for the next. A server that asks for a cookie is asked again too, when the
// client has the right one: whether another call may help is asked with the client's cookie.
class ServerStartingAfresh : public ::testing::TestWithParam<bool> {};

TEST_P(ServerStartingAfresh, TakesTheClientAfterwards) {
  const bool with_cookie = GetParam();
  const test_x::AuthorityFile authority('k');
  ASSERT_FALSE(authority.path().empty());
  std::optional<ScopedVariable> client_authority;
  if (with_cookie) client_authority.emplace("XAUTHORITY", authority.path());
  FullXServer server;
  ASSERT_TRUE(server.start(true, with_cookie ? authority.path() : std::string()));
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

INSTANTIATE_TEST_SUITE_P(Authorisation, ServerStartingAfresh, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithACookie" : "WithoutACookie";
                         });

}  // namespace
