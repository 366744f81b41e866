// Module files beside the real executable, run unattended as a child process: a damaged module
// ends the run with its message or is passed over in the plug-in folder, never a crash inside
// the system loader, and modules cut short or written over while the player runs leave it
// playing, since they were loaded from the bytes read at the start.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_display.h"
#include "player_fixture.h"
#include "tests/module_damage.h"
#include "tests/platform/display_required.h"

namespace {

using player_test::TempDir;

// Runs that end before playback take about a second, now and then ten on a busy machine.
constexpr int QUICK_END_SECONDS = 20;

const module_damage::Damage& damage_named(const std::string& what) {
  for (const module_damage::Damage& damage : module_damage::damages()) {
    if (what == damage.what) return damage;
  }
  ADD_FAILURE() << "no damage " << what;
  return module_damage::damages().front();
}

bool place_damaged(const std::string& path, const char* source, const char* damage) {
  std::vector<uint8_t> bytes = player_test::read_file(source);
  damage_named(damage).apply(bytes);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return player_test::write_file(path, bytes);
}

std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ModuleFiles, ADamagedModuleEndsTheRunWithItsMessage) {
  const struct {
    const char* what;
    const char* argument;
    const char* name;
    const char* source;
    const char* damage;
    const char* said;
  } cases[] = {
      {"sound library", "/sa", "fmod.dll", SORVANTE_SOUND_MODULE, "string table 2^44 away",
       "Fatal Error: fmod.dll failed to be loaded."},
      {"blur module", "/sa", "blurplugin.dll", SORVANTE_BLUR_MODULE, "dynamic section moved",
       "Fatal Error: blurplugin.dll failed to be loaded."},
      {"blur module", "/sd", "blurplugin.dll", SORVANTE_BLUR_MODULE, "property notes unmapped",
       "Fatal Error: blurplugin.dll failed to be loaded."},
      {"sound library", "/sa", "fmod.dll", SORVANTE_SOUND_MODULE,
       "a relocation writing read-only data", "Fatal Error: fmod.dll failed to be loaded."},
      {"blur module", "/sa", "blurplugin.dll", SORVANTE_BLUR_MODULE,
       "the writable segment made read-only", "Fatal Error: blurplugin.dll failed to be loaded."},
      {"sound library", "/sa", "fmod.dll", SORVANTE_SOUND_MODULE,
       "a writable dynamic section in the code", "Fatal Error: fmod.dll failed to be loaded."},
      {"blur module", "/sa", "blurplugin.dll", SORVANTE_BLUR_MODULE,
       "a counted relative relocation of another type",
       "Fatal Error: blurplugin.dll failed to be loaded."},
      {"sound library", "/sa", "fmod.dll", SORVANTE_SOUND_MODULE,
       "a relocation writing the dynamic section", "Fatal Error: fmod.dll failed to be loaded."},
      {"blur module", "/sa", "blurplugin.dll", SORVANTE_BLUR_MODULE,
       "a compact relocation writing read-only data",
       "Fatal Error: blurplugin.dll failed to be loaded."},
      {"sound library", "/sa", "fmod.dll", SORVANTE_SOUND_MODULE,
       "a descriptor relocation at the last word of the mapped pages",
       "Fatal Error: fmod.dll failed to be loaded."},
      // Passed over; the sound library, loaded next, is not there.
      {"plug-in", "/sd", "plugins/blur.so", SORVANTE_BLUR_MODULE, "garbage dynamic entries",
       "Loading plugin blur.so...\nFailed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.argument + ", " + c.damage);
    TempDir dir;
    const std::string demo = player_test::install_demo(dir);
    if (std::string(c.name) == "blurplugin.dll") {
      ASSERT_TRUE(player_test::copy_file(SORVANTE_SOUND_MODULE, dir / "fmod.dll"));
    }
    ASSERT_TRUE(place_damaged(dir / c.name, c.source, c.damage));
    const player_test::DemoRun run =
        player_test::run_demo(dir, demo, {c.argument}, dir.path(), {}, QUICK_END_SECONDS);
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
  }
}

// Writes a show of four seconds and its music into the folder, with both modules whole.
void place_show(const TempDir& dir) {
  std::string ignored;
  ASSERT_EQ(player_test::run_program({SORVANTE_DEMO_WRITER, dir / "demo.dmo", "4"}, dir.path(), {},
                                     ignored), 0);
  ASSERT_EQ(player_test::run_program({SORVANTE_MUSIC_TOOL, dir / "music.mp3", "4"}, dir.path(), {},
                                     ignored), 0);
  ASSERT_TRUE(player_test::copy_file(SORVANTE_SOUND_MODULE, dir / "fmod.dll"));
  ASSERT_TRUE(player_test::copy_file(SORVANTE_BLUR_MODULE, dir / "blurplugin.dll"));
}

// Every damage done to the blur module in the plug-in folder: each is passed over, and the show
// plays to its end.
TEST(ModuleFiles, DamagedPlugInsArePassedOverWhileTheShowPlays) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_NO_FATAL_FAILURE(place_show(dir));
  const std::vector<module_damage::Damage>& damages = module_damage::damages();
  for (std::size_t i = 0; i < damages.size(); ++i) {
    ASSERT_TRUE(place_damaged(dir / ("plugins/" + std::to_string(i) + ".so"), SORVANTE_BLUR_MODULE,
                              damages[i].what));
  }
  const player_test::DemoRun run = player_test::run_demo(dir, demo, {"/sa"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.output;
  for (std::size_t i = 0; i < damages.size(); ++i) {
    EXPECT_NE(run.output.find("Loading plugin " + std::to_string(i) + ".so...\nFailed.\n"),
              std::string::npos)
        << damages[i].what << "\n" << run.output;
  }
}

// Both modules are cut short and then written over once the show plays; the player plays on
// to its end. Mapped from their files, the first touch of a page gone would end it with a bus
// error.
TEST(ModuleFiles, ModulesChangedWhileThePlayerRunsLeaveItPlaying) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_NO_FATAL_FAILURE(place_show(dir));
  player_test::ChildProcess player;
  ASSERT_TRUE(player.start({demo, "/sa"}, dir.path(), player_test::unattended_env(dir.path())));
  // The sound library's log says when the music plays: both modules are loaded by then.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (text_of(dir / "state/sorvante/stubs.txt").find("FSOUND_Stream_Play(") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << player.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const char* name : {"fmod.dll", "blurplugin.dll"}) {
    const std::string path = dir / name;
    const std::size_t size = player_test::read_file(path).size();
    ASSERT_EQ(::truncate(path.c_str(), 4096), 0) << name;
    // Written in place, as the same file.
    ASSERT_TRUE(player_test::write_file(path, std::vector<uint8_t>(size, 0xCC))) << name;
  }
  EXPECT_EQ(player.wait(120), 0) << player.output();
}

}  // namespace
