// The real executable plays the embedded show unattended under the test's X server: to its
// end, on the music clock. At chosen ticks it reads its own frames back before showing them
// (the frame capture the environment asks for), and those frames show what the show draws
// there: each 3D scene's meshes where its camera puts them with the backdrop beside them,
// and the fade to black at the end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"
#include "player_fixture.h"
#include "show_frames.h"
#include "tests/platform/display_required.h"
#include "tools/show_builder/machine_scene.h"

namespace {

using player_test::TempDir;
using namespace show_frames;

// The clock readings the call log holds ("Called: FSOUND_Stream_GetTime(...) = N").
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

// 2048 ticks a second: 120 beats a minute of 1024 ticks each.
constexpr int BEAT = 1024;

// A shade of the machine's sail, whatever the light makes of its orange: red ahead of green,
// green ahead of blue.
bool is_lit_orange(const uint8_t* rgb) {
  return rgb[0] >= 120 && rgb[0] - rgb[1] >= 50 && rgb[1] - rgb[2] >= 40;
}

TEST(ShowRun, PlaysTheWholeShowAndDrawsWhatItShowsAtChosenTicks) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  ASSERT_GE(SORVANTE_SHOW_SECONDS, 60) << "the stretches below are those of the whole show";
  TempDir home;
  TempDir program;
  TempDir frames;

  // Frames are asked for at chosen ticks; the first frame drawn at or after each is the one
  // checked, however late the frames come, and it must come before its stretch ends.
  const StretchChecks stretches[] = {sparks_checks(), trails_checks(), garden_checks(),
                                     puppet_checks()};
  // The last eight beats fade a black picture in linearly over everything, from alpha 0 at
  // beat 112 to 1 at beat 120, the show's end: from beat 118 on at least 3/4 black, so no
  // channel above 255 / 4 (with a little room for rounding).
  const int fade_tick = 118 * BEAT;
  const int show_end = 120 * BEAT;
  // Beats 64-84 show the machine scene full size (from beat 65 on) over a backdrop of one
  // colour; its time starts with its layer at beat 64, two beats a second. The sail is at one
  // end of its sway at beat 68 (half its period in) and at the other at beat 72 (a whole
  // period in, as at the start): at both its middle shows the light's shades of its orange
  // where the camera puts it, and the backdrop shows beside it; the lit cube and blob take
  // their share of the rest. The panel shows the plasma picture, unlit and untouched by the
  // light, so its middle holds the picture's many colours.
  const int sway_beats = static_cast<int>(machine_scene::kSailSwaySeconds * 2);
  const int scene_ticks[] = {(64 + sway_beats / 2) * BEAT, (64 + sway_beats) * BEAT};
  const int scene_end = 84 * BEAT;
  const int backdrop[3] = {16, 24, 48};

  std::string ticks;
  for (const StretchChecks& stretch : stretches) {
    for (int tick : stretch.ticks) ticks += std::to_string(tick) + ",";
  }
  for (int tick : scene_ticks) ticks += std::to_string(tick) + ",";
  ticks += std::to_string(fade_tick);
  player_test::EnvChanges env = player_test::unattended_env(home.path());
  env["SORVANTE_CAPTURE_TICKS"] = ticks;
  env["SORVANTE_CAPTURE_FOLDER"] = frames.path();
  env["SORVANTE_DEBUG"] = "1";

  const std::string demo = player_test::install_demo(program);
  player_test::ChildProcess child;
  ASSERT_TRUE(child.start({demo}, program.path(), env));
  const int code = child.wait(240);
  const std::string output = child.output();
  ASSERT_EQ(code, 0) << output;
  // The show keeps within the budget of every frame and its effects' memory: nothing it draws
  // is cut.
  EXPECT_EQ(output.find("Frame budget"), std::string::npos) << output;
  EXPECT_EQ(output.find("Effect budget"), std::string::npos) << output;

  // The window is the scene's 800 x 600.
  const auto frame_at = [&](int tick, Frame& frame) {
    if (!read_frame(frames / ("frame-" + std::to_string(tick) + ".ppm"), frame)) return false;
    EXPECT_GE(frame.tick, tick);
    EXPECT_NE(output.find("Frame capture: tick " + std::to_string(frame.tick) + " for tick " +
                          std::to_string(tick) + "\n"),
              std::string::npos);
    return frame.width == 800 && frame.height == 600;
  };
  for (const StretchChecks& stretch : stretches) {
    for (int tick : stretch.ticks) {
      SCOPED_TRACE(std::string(stretch.name) + " at " + std::to_string(tick));
      Frame frame;
      ASSERT_TRUE(frame_at(tick, frame)) << output;
      EXPECT_LT(frame.tick, stretch.end_tick);
      stretch.check(frame, tick);
    }
  }
  // The sail's middle at each end of its sway.
  int sail_green[2] = {0, 0};
  bool near_sway_end[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    const int tick = scene_ticks[i];
    SCOPED_TRACE("machine at " + std::to_string(tick));
    Frame frame;
    ASSERT_TRUE(frame_at(tick, frame)) << output;
    EXPECT_LT(frame.tick, scene_end);
    const int inside_x = static_cast<int>(machine_scene::kSailInsideX * 800);
    const int inside_y = static_cast<int>(machine_scene::kSailInsideY * 600);
    EXPECT_TRUE(patch_passes(frame, inside_x, inside_y, 20, is_lit_orange))
        << "at " << frame.tick << ": " << pixel_at(frame, inside_x, inside_y);
    // Shaded, not one flat colour.
    EXPECT_GE(patch_colours(frame, inside_x, inside_y, 20).colours, 20) << "at " << frame.tick;
    sail_green[i] = frame.rgb[(inside_y * 800 + inside_x) * 3 + 1];
    near_sway_end[i] = frame.tick - tick < BEAT;
    const int panel_x = static_cast<int>(machine_scene::kPanelInsideX * 800);
    const int panel_y = static_cast<int>(machine_scene::kPanelInsideY * 600);
    const PatchColours panel = patch_colours(frame, panel_x, panel_y, 30);
    EXPECT_GE(panel.colours, 200) << "at " << frame.tick;
    EXPECT_GE(panel.high[0] - panel.low[0], 150) << "at " << frame.tick;
    EXPECT_GE(panel.high[2] - panel.low[2], 150) << "at " << frame.tick;
    const int beside_x = static_cast<int>(machine_scene::kBesideX * 800);
    const int beside_y = static_cast<int>(machine_scene::kBesideY * 600);
    EXPECT_TRUE(patch_is(frame, beside_x, beside_y, 4, backdrop[0], backdrop[1], backdrop[2], 3))
        << "at " << frame.tick;
    const int sail_pixels = count_passing(frame, is_lit_orange);
    const int backdrop_pixels = count_colour(frame, backdrop[0], backdrop[1], backdrop[2], 3);
    EXPECT_GT(sail_pixels, 800 * 600 / 20);
    EXPECT_GT(backdrop_pixels, 800 * 600 / 4);
    EXPECT_GT(800 * 600 - sail_pixels - backdrop_pixels, 800 * 600 / 20) << "no lit meshes";
  }
  // Turned towards the light at the second end, away from it at the first, the sail's middle
  // is brighter there. A frame drawn a beat or more late (a busy machine) shows the sail
  // turned back towards the middle of its sway, where the two ends look alike: the
  // comparison then tells nothing, and is not made.
  if (near_sway_end[0] && near_sway_end[1]) {
    EXPECT_GE(sail_green[1] - sail_green[0], 30)
        << "the sail's middle at its two ends: " << sail_green[0] << ", " << sail_green[1];
  }
  {
    SCOPED_TRACE("fade");
    Frame frame;
    ASSERT_TRUE(frame_at(fade_tick, frame)) << output;
    EXPECT_LT(frame.tick, show_end);
    EXPECT_LE(brightest(frame), 255 / 4 + 8) << "at " << frame.tick;
  }

  // The clock came from the music stream and ran through the whole show.
  const std::vector<int> readings = clock_readings(home / "state/sorvante/stubs.txt");
  ASSERT_GT(readings.size(), 100u);
  int backwards = 0;
  for (size_t i = 1; i < readings.size(); ++i) backwards += readings[i] < readings[i - 1] ? 1 : 0;
  EXPECT_EQ(backwards, 0);
  EXPECT_LE(readings.front(), 1000);
  EXPECT_GE(readings.back(), (SORVANTE_SHOW_SECONDS - 1) * 1000);
}

}  // namespace
