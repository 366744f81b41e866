// Connecting to an X server that is not there fails at the first try, without waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

#include "platform/x11_display.h"
#include "tests/port_nobody_listens_on.h"

namespace {

struct NoServerCase {
  const char* name;
  const char* display;
};

void PrintTo(const NoServerCase& c, std::ostream* out) { *out << '"' << c.display << '"'; }

class ConnectWithoutServer : public ::testing::TestWithParam<NoServerCase> {};

TEST_P(ConnectWithoutServer, FailsAtTheFirstCall) {
  std::atomic<int> attempts{0};
  // Patience enough for many more calls: the first answer must end it.
  EXPECT_FALSE(platform::connect_with_patience(GetParam().display, std::chrono::seconds(20),
                                               [] { return false; }, &attempts));
  EXPECT_EQ(attempts.load(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConnectWithoutServer,
    ::testing::Values(NoServerCase{"Empty", ""}, NoServerCase{"NoNumber", "localhost"},
                      NoServerCase{"NotANumber", ":x"},
                      NoServerCase{"NobodyListens", ":65000"},
                      NoServerCase{"NobodyListensScreen", ":65000.1"},
                      NoServerCase{"NobodyListensUnix", "unix:65000"}),
    [](const ::testing::TestParamInfo<NoServerCase>& info) { return info.param.name; });

TEST(ConnectWithPatience, AHostWithNothingListeningFailsAtTheFirstCall) {
  const test_x::PortNobodyListensOn port;
  // Display N listens on TCP port 6000 + N.
  ASSERT_GT(port.port(), 6000);
  const std::string number = std::to_string(port.port() - 6000);
  for (const std::string& name : {"localhost:" + number + ".0", "127.0.0.1:" + number,
                                  "tcp/localhost:" + number}) {
    SCOPED_TRACE(name);
    std::atomic<int> attempts{0};
    // Patience enough for several more calls: the first answer must end it.
    EXPECT_FALSE(platform::connect_with_patience(name.c_str(), std::chrono::seconds(2),
                                                 [] { return false; }, &attempts));
    EXPECT_EQ(attempts.load(), 1);
  }
}

TEST(ConnectWithPatience, AConnectionAtOnceIsOneCall) {
  std::atomic<int> attempts{0};
  EXPECT_TRUE(platform::connect_with_patience(":65000", std::chrono::seconds(20),
                                              [] { return true; }, &attempts));
  EXPECT_EQ(attempts.load(), 1);
}

}  // namespace
