// Connecting to an X server that is not there fails at the first try, without waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>

#include "platform/x11_display.h"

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

TEST(ConnectWithPatience, AConnectionAtOnceIsOneCall) {
  std::atomic<int> attempts{0};
  EXPECT_TRUE(platform::connect_with_patience(":65000", std::chrono::seconds(20),
                                              [] { return true; }, &attempts));
  EXPECT_EQ(attempts.load(), 1);
}

}  // namespace
