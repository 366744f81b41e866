// The frame capture takes its ticks and folder from the environment; anything but a plain
// list of ticks turns it off rather than capturing at ticks nobody asked for.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "player/frame_capture.h"

namespace {

TEST(FrameCapture, TakesAPlainListOfTicksAndAFolder) {
  struct Case {
    const char* ticks;
    const char* folder;
    bool accepted;
    std::vector<int32_t> pending;
  };
  const Case cases[] = {
      {"2048", "/tmp", true, {2048}},
      {"100352,2048,43008", "/tmp", true, {2048, 43008, 100352}},  // sorted
      {"5,5,0", "/tmp", true, {0, 5}},                            // each once
      {"2147483647", "/tmp", true, {2147483647}},
      {"2147483648", "/tmp", false, {}},  // beyond a tick
      {"-1", "/tmp", false, {}},
      {"+1", "/tmp", false, {}},
      {" 1", "/tmp", false, {}},
      {"1,", "/tmp", false, {}},
      {",1", "/tmp", false, {}},
      {"1,,2", "/tmp", false, {}},
      {"1;2", "/tmp", false, {}},
      {"12x", "/tmp", false, {}},
      {"", "/tmp", false, {}},
      {"1", "", false, {}},
      {nullptr, "/tmp", false, {}},
      {"1", nullptr, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks != nullptr ? c.ticks : "(none)");
    FrameCapture capture;
    EXPECT_EQ(capture.configure(c.ticks, c.folder), c.accepted);
    EXPECT_EQ(capture.pending(), c.pending);
  }
}

TEST(FrameCapture, TakesAtMostSixtyFourTicks) {
  std::string list;
  for (int i = 0; i < 64; ++i) list += std::to_string(i * 10) + ",";
  list.pop_back();
  FrameCapture capture;
  EXPECT_TRUE(capture.configure(list.c_str(), "/tmp"));
  EXPECT_EQ(capture.pending().size(), 64u);
  list += ",9999";
  EXPECT_FALSE(capture.configure(list.c_str(), "/tmp"));
  EXPECT_TRUE(capture.pending().empty());
}

}  // namespace
