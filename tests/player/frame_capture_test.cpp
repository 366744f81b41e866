// The frame capture takes its ticks and folder from the environment; anything but a list of
// ticks turns it off rather than capturing at ticks nobody asked for, and says why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "player/frame_capture.h"

namespace {

// configure returns true only when ticks remain; the ticks come back sorted and once each, and a
// refused case must give a reason that contains the expected text.
TEST(FrameCapture, TakesAListOfTicksAndAFolder) {
  struct Case {
    const char* ticks;
    const char* folder;
    std::vector<int32_t> pending;  // none: refused
    const char* problem;           // a part of the reason; "" when none is given
  };
  const Case cases[] = {
      {"2048", "/tmp", {2048}, ""},
      {"100352,2048,43008", "/tmp", {2048, 43008, 100352}, ""},  // sorted
      {"5,5,0", "/tmp", {0, 5}, ""},                            // each once
      {"2147483647", "/tmp", {2147483647}, ""},
      {"1000, 2000", "/tmp", {1000, 2000}, ""},  // blanks around a tick are allowed
      {" 7 ,\t3 ", "/tmp", {3, 7}, ""},
      {"2147483648", "/tmp", {}, "\"2147483648\" is not a tick"},  // beyond a tick
      {"-1", "/tmp", {}, "\"-1\" is not a tick"},
      {"+1", "/tmp", {}, "\"+1\" is not a tick"},
      {"1 2", "/tmp", {}, "\"1 2\" is not a tick"},
      {"1;2", "/tmp", {}, "\"1;2\" is not a tick"},
      {"4,12x", "/tmp", {}, "SORVANTE_CAPTURE_TICKS \"4,12x\": \"12x\" is not a tick"},
      {"1,", "/tmp", {}, "entry 2 is empty"},
      {",1", "/tmp", {}, "entry 1 is empty"},
      {"1,,2", "/tmp", {}, "entry 2 is empty"},
      {"1, ,2", "/tmp", {}, "entry 2 is empty"},
      {" ", "/tmp", {}, "entry 1 is empty"},
      {"", "/tmp", {}, "SORVANTE_CAPTURE_FOLDER is set but SORVANTE_CAPTURE_TICKS is not"},
      {"1", "", {}, "SORVANTE_CAPTURE_TICKS is set but SORVANTE_CAPTURE_FOLDER is not"},
      {nullptr, "/tmp", {}, "SORVANTE_CAPTURE_FOLDER is set but SORVANTE_CAPTURE_TICKS is not"},
      {"1", nullptr, {}, "SORVANTE_CAPTURE_TICKS is set but SORVANTE_CAPTURE_FOLDER is not"},
      {"1", "/nonexistent/sorvante-frames", {},
       "SORVANTE_CAPTURE_FOLDER \"/nonexistent/sorvante-frames\" is not a folder"},
      {"1", "/dev/null", {}, "SORVANTE_CAPTURE_FOLDER \"/dev/null\" is not a folder"},
      {nullptr, nullptr, {}, ""},  // not asked for: nothing to say
      {"", "", {}, ""},
  };
  // Each case uses a fresh FrameCapture, so no earlier case's ticks carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks != nullptr ? c.ticks : "(none)");
    FrameCapture capture;
    EXPECT_EQ(capture.configure(c.ticks, c.folder), !c.pending.empty());
    EXPECT_EQ(capture.pending(), c.pending);
    // An empty expected problem means the capture must give no reason at all.
    if (c.problem[0] == '\0') {
      EXPECT_EQ(capture.problem(), "");
    } else {
      EXPECT_NE(capture.problem().find(c.problem), std::string::npos) << capture.problem();
    }
  }
}

TEST(FrameCapture, TakesAtMostSixtyFourTicks) {
  std::string list;
  for (int i = 0; i < 64; ++i) list += std::to_string(i * 10) + ",";
  // Drops the trailing comma, leaving the 64 ticks 0, 10, ... 630.
  list.pop_back();
  FrameCapture capture;
  EXPECT_TRUE(capture.configure(list.c_str(), "/tmp"));
  EXPECT_EQ(capture.pending().size(), 64u);
  list += ",9999";
  // Adding 9999 makes 65 ticks. The refusal also empties pending on the object that had just been
  // configured with 64, so a failed configure leaves no earlier ticks behind.
  EXPECT_FALSE(capture.configure(list.c_str(), "/tmp"));
  EXPECT_TRUE(capture.pending().empty());
  EXPECT_NE(capture.problem().find("SORVANTE_CAPTURE_TICKS holds 65 ticks, more than the 64"),
            std::string::npos)
      << capture.problem();
}

// The capture's two variables set for the scope, put back as they were at its end.
class CaptureVariables {
 public:
  // Saves each variable's current value, where an empty optional means it was unset, then sets it
  // or unsets it for a null argument.
  CaptureVariables(const char* ticks, const char* folder) {
    for (int i = 0; i < 2; ++i) {
      if (const char* old = std::getenv(kNames[i])) saved_[i] = old;
      const char* value = i == 0 ? ticks : folder;
      if (value != nullptr) {
        ::setenv(kNames[i], value, 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  // Puts back each saved value, and unsets any variable that was unset before.
  ~CaptureVariables() {
    for (int i = 0; i < 2; ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  // Copying is deleted, so the variables are restored once, by the one object that saved them.
  CaptureVariables(const CaptureVariables&) = delete;
  CaptureVariables& operator=(const CaptureVariables&) = delete;

 private:
  static constexpr const char* kNames[2] = {"SORVANTE_CAPTURE_TICKS", "SORVANTE_CAPTURE_FOLDER"};
  std::optional<std::string> saved_[2];
};

// Said on stderr whether or not debugger output is on: a run that asked for frames and gets
// none learns why.
TEST(FrameCapture, SaysOnStderrWhyItCapturesNothing) {
  std::string too_many;
  // i from 0 to 64 gives 65 ticks, and the final "65" makes 66, the number the message reports.
  for (int i = 0; i <= 64; ++i) too_many += std::to_string(i) + ", ";
  too_many += "65";
  const struct {
    const char* ticks;
    const char* folder;
    bool configured;
    const char* said;
  } cases[] = {
      {too_many.c_str(), "/tmp", false,
       "Frame capture: SORVANTE_CAPTURE_TICKS holds 66 ticks, more than the 64 it may hold; "
       "no frame is captured.\n"},
      {"100,2x", "/tmp", false,
       "Frame capture: SORVANTE_CAPTURE_TICKS \"100,2x\": \"2x\" is not a tick (a whole number "
       "from 0 to 2147483647); no frame is captured.\n"},
      {"100", nullptr, false,
       "Frame capture: SORVANTE_CAPTURE_TICKS is set but SORVANTE_CAPTURE_FOLDER is not; no "
       "frame is captured.\n"},
      {"100", "/nonexistent/sorvante-frames", false,
       "Frame capture: SORVANTE_CAPTURE_FOLDER \"/nonexistent/sorvante-frames\" is not a "
       "folder; no frame is captured.\n"},
      {"100, 200", "/tmp", true, ""},
      {nullptr, nullptr, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ticks != nullptr ? c.ticks : "(none)");
    const CaptureVariables variables(c.ticks, c.folder);
    FrameCapture capture;
    ::testing::internal::CaptureStderr();
    const bool configured = capture.configure_from_environment();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.said);
    EXPECT_EQ(configured, c.configured);
  }
}

}  // namespace
