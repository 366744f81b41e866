// The real executable plays the embedded show unattended under the test's X server: to its
// end, on the music clock, and in the calm stretches the screen shows their colour.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "player_fixture.h"

namespace {

using player_test::TempDir;

// The clock readings the call log holds so far ("Called: FSOUND_Stream_GetTime(...) = N").
std::vector<int> clock_readings(const std::string& log_path) {
  const std::vector<uint8_t> bytes = player_test::read_file(log_path);
  const std::string text(bytes.begin(), bytes.end());
  std::vector<int> readings;
  const std::string call = "FSOUND_Stream_GetTime(";
  for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
    const size_t equals = text.find(") = ", at);
    const size_t line_end = text.find('\n', at);
    if (equals == std::string::npos || line_end == std::string::npos || equals > line_end) break;
    readings.push_back(std::atoi(text.c_str() + equals + 4));
  }
  return readings;
}

// Whether the child has ended, leaving it to be reaped by ChildProcess::wait.
bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

// The path of a program on PATH; the children are started by path.
std::string program_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return name;
}

struct Screen {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// The whole X screen, read with xwd and turned into a binary PPM.
bool capture_screen(const TempDir& dir, Screen& screen) {
  std::string output;
  const std::string xwd = dir / "screen.xwd";
  const std::string ppm = dir / "screen.ppm";
  if (player_test::run_program({program_path("xwd"), "-root", "-silent", "-out", xwd}, dir.path(), {},
                               output, 20) != 0) {
    return false;
  }
  if (player_test::run_program({program_path("convert"), "xwd:" + xwd, "-depth", "8", "ppm:" + ppm},
                               dir.path(), {}, output, 20) != 0) {
    return false;
  }
  const std::vector<uint8_t> bytes = player_test::read_file(ppm);
  // The header: "P6", width, height, maximum, separated by white space and comments.
  int fields[4] = {};
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    for (;;) {
      while (at < bytes.size() && std::isspace(bytes[at]) != 0) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (field == 0) {
      if (at + 2 > bytes.size() || bytes[at] != 'P' || bytes[at + 1] != '6') return false;
      at += 2;
      continue;
    }
    int value = 0;
    int digits = 0;
    while (at < bytes.size() && std::isdigit(bytes[at]) != 0 && digits < 6) {
      value = value * 10 + (bytes[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    fields[field] = value;
  }
  const int width = fields[1];
  const int height = fields[2];
  if (fields[3] != 255 || width <= 0 || height <= 0) return false;
  const size_t start = at + 1;
  const size_t size = static_cast<size_t>(width) * height * 3;
  if (bytes.size() < start + size) return false;
  screen.width = width;
  screen.height = height;
  screen.rgb.assign(bytes.begin() + start, bytes.begin() + start + size);
  return true;
}

struct Region {
  int count = 0;
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
};

// The pixels within tolerance of the colour and their bounding box.
Region find_colour(const Screen& screen, int r, int g, int b, int tolerance) {
  Region region;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const uint8_t* p = &screen.rgb[(static_cast<size_t>(y) * screen.width + x) * 3];
      if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
          std::abs(p[2] - b) <= tolerance) {
        ++region.count;
        region.min_x = std::min(region.min_x, x);
        region.min_y = std::min(region.min_y, y);
        region.max_x = std::max(region.max_x, x);
        region.max_y = std::max(region.max_y, y);
      }
    }
  }
  return region;
}

// A calm stretch of the show: one full-screen picture of one colour from..to (milliseconds).
struct Calm {
  const char* name;
  int from;
  int to;
  int r, g, b;
  bool checked = false;
};

TEST(ShowRun, PlaysTheWholeShowShowingTheCalmColours) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X server";
  TempDir home;
  TempDir program;
  TempDir shots;
  const std::string demo = player_test::install_demo(program);
  player_test::ChildProcess child;
  ASSERT_TRUE(child.start({demo}, program.path(), player_test::unattended_env(home.path())));
  const std::string log = home / "state/sorvante/stubs.txt";

  // Checked well inside each stretch: the frame on screen may lag the clock a little.
  std::vector<Calm> calms = {{"red", 1000, 3200, 200, 40, 40},
                             {"green", 20800, 23200, 40, 180, 60},
                             {"blue", 48800, 51200, 30, 60, 200}};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  int code = -1;
  while (std::chrono::steady_clock::now() < deadline) {
    if (has_exited(child.pid())) break;
    const std::vector<int> readings = clock_readings(log);
    const int now = readings.empty() ? -1 : readings.back();
    for (Calm& calm : calms) {
      if (calm.checked || now < calm.from || now > calm.to - 800) continue;
      Screen screen;
      ASSERT_TRUE(capture_screen(shots, screen)) << calm.name;
      const std::vector<int> after = clock_readings(log);
      calm.checked = true;
      if (!after.empty() && after.back() > calm.to) {
        ADD_FAILURE() << calm.name << ": the capture took too long (" << after.back() << " ms)";
        continue;
      }
      // The 800 x 600 window is filled with the colour, and nothing else on the screen is.
      const Region region = find_colour(screen, calm.r, calm.g, calm.b, 10);
      EXPECT_GE(region.count, 800 * 600 * 98 / 100) << calm.name << " at " << now << " ms";
      EXPECT_LE(region.count, 800 * 600) << calm.name;
      EXPECT_EQ(region.max_x - region.min_x + 1, 800) << calm.name;
      EXPECT_EQ(region.max_y - region.min_y + 1, 600) << calm.name;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  code = child.wait(5);
  EXPECT_EQ(code, 0) << child.output();
  for (const Calm& calm : calms) EXPECT_TRUE(calm.checked) << calm.name << " was never seen";

  // The clock came from the music stream and ran through the whole show.
  const std::vector<int> readings = clock_readings(log);
  ASSERT_GT(readings.size(), 100u);
  int backwards = 0;
  for (size_t i = 1; i < readings.size(); ++i) backwards += readings[i] < readings[i - 1] ? 1 : 0;
  EXPECT_EQ(backwards, 0);
  EXPECT_LE(readings.front(), 1000);
  EXPECT_GE(readings.back(), (SORVANTE_SHOW_SECONDS - 1) * 1000);
}

}  // namespace
