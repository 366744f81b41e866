// End-to-end runs of the real executable as a child process, unattended, under the X server
// the test runs with.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/x11_display.h"
#include "player_fixture.h"
#include "tests/platform/display_required.h"
#include "tests/port_nobody_listens_on.h"
#include "tests/private_x_server.h"
#include "tests/x_authority_file.h"

namespace {

using player_test::EnvChanges;
using player_test::TempDir;

std::string text_of(const std::string& path) {
  const std::vector<uint8_t> bytes = player_test::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

using player_test::DemoRun;
using player_test::run_demo;

// Files for "/sa" runs: a document of `seconds` and its music made by the build's own tools,
// and the two modules beside the program. False when a tool fails.
bool make_files(const TempDir& dir, double seconds) {
  std::string ignored;
  const std::string length = std::to_string(seconds);
  return player_test::run_program({SORVANTE_DEMO_WRITER, dir / "demo.dmo", length}, dir.path(),
                                  {}, ignored) == 0 &&
         player_test::run_program({SORVANTE_MUSIC_TOOL, dir / "music.mp3", length}, dir.path(),
                                  {}, ignored) == 0 &&
         player_test::copy_file(SORVANTE_SOUND_MODULE, dir / "fmod.dll") &&
         player_test::copy_file(SORVANTE_BLUR_MODULE, dir / "blurplugin.dll");
}

TEST(PlayerRun, TwoArgumentsEndBeforeAnyDialog) {
  TempDir dir;
  const DemoRun run = run_demo(dir, SORVANTE_DEMO_PATH, {"/ea", "/ed"}, dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("Fatal Error: Invalid command-line parameters."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Setup dialog"), std::string::npos) << run.output;
}

TEST(PlayerRun, ExportSwitchesWriteTheResourcesBesideTheProgram) {
  const struct {
    const char* argument;
    std::vector<std::pair<const char*, std::string>> files;  // written name, original
  } cases[] = {
      {"/ED", {{"fmod.dll", SORVANTE_SOUND_MODULE}, {"blurplugin.dll", SORVANTE_BLUR_MODULE}}},
      {"/em", {{"demo.dmo", SORVANTE_RESOURCE_DIR "/demo.dmo"}, {"music.mp3", SORVANTE_RESOURCE_DIR "/music.mp3"}}},
      {"/ea", {{"fmod.dll", SORVANTE_SOUND_MODULE}, {"blurplugin.dll", SORVANTE_BLUR_MODULE},
               {"demo.dmo", SORVANTE_RESOURCE_DIR "/demo.dmo"}, {"music.mp3", SORVANTE_RESOURCE_DIR "/music.mp3"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    TempDir program;
    TempDir elsewhere;
    const std::string demo = player_test::install_demo(program);
    const DemoRun run = run_demo(elsewhere, demo, {c.argument}, elsewhere.path());
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("Setup dialog"), std::string::npos);
    for (const auto& [name, original] : c.files) {
      const std::vector<uint8_t> written = player_test::read_file(program / name);
      EXPECT_FALSE(written.empty()) << name;
      EXPECT_TRUE(written == player_test::read_file(original)) << name;
      EXPECT_FALSE(exists(elsewhere / name)) << name;
    }
    if (c.files.size() == 2) {
      EXPECT_FALSE(exists(program / (std::string(c.files[0].first) == "fmod.dll" ? "demo.dmo" : "fmod.dll")));
    }
  }
}

TEST(PlayerRun, StartedByItsBareNameItExportsIntoTheCurrentFolder) {
  TempDir program;
  const std::string demo = player_test::install_demo(program);
  EnvChanges env = player_test::unattended_env(program.path());
  std::string output;
  EXPECT_EQ(player_test::run_program({"demo", "/ea"}, program.path(), env, output, 60, demo), 0) << output;
  for (const char* name : {"fmod.dll", "blurplugin.dll", "demo.dmo", "music.mp3"}) {
    EXPECT_TRUE(exists(program / name)) << name;
  }
}

TEST(PlayerRun, AnExportNeverWritesThroughALink) {
  TempDir program;
  const std::string demo = player_test::install_demo(program);
  ASSERT_TRUE(player_test::write_file(program / "victim", {'k', 'e', 'e', 'p'}));
  ASSERT_EQ(::symlink((program / "victim").c_str(), (program / "demo.dmo").c_str()), 0);
  const DemoRun run = run_demo(program, demo, {"/em"}, program.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("Fatal Error: demo failed to be exported."), std::string::npos) << run.output;
  EXPECT_EQ(text_of(program / "victim"), "keep");
}

TEST(PlayerRun, AnUnknownArgumentPlaysTheEmbeddedShow) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {"/unknown"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Setup dialog: run, fullscreen 0, resolution 3"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Called: FSOUND_Stream_GetTime("), std::string::npos);
}

// How often `part` occurs in `text`.
int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A display on a host where nothing listens, as ssh leaves one behind once it forwards no
// longer, ends the player as no display does: the setup dialog is answered without one, and
// the device window cannot be made.
TEST(PlayerRun, ADisplayOnAHostWhereNothingListensEndsAsNoDisplayDoes) {
  const test_x::PortNobodyListensOn port;
  ASSERT_GT(port.port(), 6000);  // display N is TCP port 6000 + N
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const std::string display = "localhost:" + std::to_string(port.port() - 6000) + ".0";
  for (const std::optional<std::string>& name : {std::optional<std::string>(display),
                                                 std::optional<std::string>()}) {
    SCOPED_TRACE(name.value_or("no DISPLAY"));
    const DemoRun run = run_demo(dir, demo, {}, dir.path(), {{"DISPLAY", name}});
    EXPECT_EQ(run.code, 255) << run.output;
    EXPECT_NE(run.output.find("Error: Could not initialise graphics device"), std::string::npos)
        << run.output;
  }
}

// A server that refuses the client's authorisation is asked once by GTK's start and once for
// the process's own connection; Xlib prints the server's reason at each call.
TEST(PlayerRun, AServerThatRefusesTheCookieIsAskedOnceForEachConnection) {
  const test_x::AuthorityFile right('k');
  const test_x::AuthorityFile none(std::nullopt);
  ASSERT_FALSE(right.path().empty());
  ASSERT_FALSE(none.path().empty());
  test_x::PrivateXServer server;
  ASSERT_TRUE(server.start("640x480x24", {"-auth", right.path(), "-noreset"}));
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {}, dir.path(),
                               {{"DISPLAY", server.display()}, {"XAUTHORITY", none.path()}});
  EXPECT_EQ(run.code, 255) << run.output;
  EXPECT_NE(run.output.find("Error: Could not initialise graphics device"), std::string::npos)
      << run.output;
  const int refusals = occurrences(run.output, "Authorization required");
  EXPECT_GE(refusals, 1) << run.output;
  EXPECT_LE(refusals, 2) << run.output;
}

TEST(PlayerRun, MusicFileMissingEndsWithCode10) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {"/sm"}, dir.path());
  EXPECT_EQ(run.code, 10) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: loading music failed."), std::string::npos) << run.output;
  // The dialog, the loading window and the capability test ran first.
  EXPECT_NE(run.output.find("Setup dialog: run"), std::string::npos) << run.output;
}

TEST(PlayerRun, ADocumentWithAWrongMagicIsReportedThenEnds) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_EQ(run_demo(dir, demo, {"/ea"}, dir.path()).code, 0);
  std::vector<uint8_t> document = player_test::read_file(dir / "demo.dmo");
  ASSERT_GT(document.size(), 14u);
  document[0] = 'X';
  ASSERT_TRUE(player_test::write_file(dir / "demo.dmo", document));
  const DemoRun run = run_demo(dir, demo, {"/sa"}, dir.path());
  EXPECT_EQ(run.code, 10) << run.output;
  const std::size_t format = run.output.find("Load Error: File is in wrong format.");
  const std::size_t fatal = run.output.find("Fatal Error: loading demo failed.");
  ASSERT_NE(format, std::string::npos) << run.output;
  ASSERT_NE(fatal, std::string::npos) << run.output;
  EXPECT_LT(format, fatal);
}

TEST(PlayerRun, LibrariesFromFilesNeedTheSoundLibrary) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {"/sd"}, dir.path());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: fmod.dll failed to be loaded."), std::string::npos) << run.output;
}

TEST(PlayerRun, ASoundLibraryWithoutGetTimeFailsToInitialize) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(player_test::copy_file(SORVANTE_FAKE_SOUND_MODULE_NO_GET_TIME, dir / "fmod.dll"));
  const DemoRun run = run_demo(dir, demo, {"/sd"}, dir.path());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: fmod.dll failed to be initialized."), std::string::npos) << run.output;
}

TEST(PlayerRun, ModulesFromFilesAreTakenFromTheCurrentFolderToo) {
  TempDir program;
  TempDir current;
  const std::string demo = player_test::install_demo(program);
  ASSERT_TRUE(player_test::copy_file(SORVANTE_FAKE_SOUND_MODULE_NO_GET_TIME, current / "fmod.dll"));
  const DemoRun run = run_demo(current, demo, {"/sd"}, current.path());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: fmod.dll failed to be initialized."), std::string::npos) << run.output;
}

TEST(PlayerRun, ABlurModuleWithoutItsExportsFailsToLoad) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(player_test::copy_file(SORVANTE_SOUND_MODULE, dir / "fmod.dll"));
  ASSERT_TRUE(player_test::copy_file(SORVANTE_FAKE_SOUND_MODULE, dir / "blurplugin.dll"));
  const DemoRun run = run_demo(dir, demo, {"/sd"}, dir.path());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: blurplugin.dll failed to be loaded."), std::string::npos) << run.output;
}

TEST(PlayerRun, MissingCapabilitiesEndWithTheMessageAndCode0) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {}, dir.path(),
                           {{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_fragment_program"}});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: This demo requires OpenGL 1.3 or higer and "
                            "ARB_vertex_program + ARB_fragment_program extensions."),
            std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Called: FSOUND_Init"), std::string::npos);
}

TEST(PlayerRun, TheCallLogFollowsPlaybackAndEndsWithClose) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(make_files(dir, 1.0));
  ASSERT_FALSE(exists(dir / "state"));
  const DemoRun run = run_demo(dir, demo, {"/sa"}, dir.path());
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string log = text_of(dir / "state/sorvante/stubs.txt");
  ASSERT_FALSE(log.empty());
  // Line by line: init, open, set time, play, pan, a clock reading per frame, stop, close.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  ASSERT_GE(lines.size(), 9u) << log;
  EXPECT_EQ(lines[0], "Called: FSOUND_Init(44100, 32, 0) = 1");
  EXPECT_EQ(lines[1].rfind("Called: FSOUND_Stream_OpenFile(", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(", 32811, "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find(" = 0"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("Called: FSOUND_Stream_SetTime(", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(", 0) = 1"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("Called: FSOUND_Stream_Play(-1, ", 0), 0u) << lines[3];
  EXPECT_EQ(lines[4].rfind("Called: FSOUND_Stream_SetPan(", 0), 0u) << lines[4];
  EXPECT_NE(lines[4].find(", -1) = 1"), std::string::npos) << lines[4];
  std::size_t i = 5;
  int readings = 0;
  while (i < lines.size() && lines[i].rfind("Called: FSOUND_Stream_GetTime(", 0) == 0) {
    ++readings;
    ++i;
  }
  EXPECT_GT(readings, 5);
  ASSERT_EQ(i + 3, lines.size()) << log;
  EXPECT_EQ(lines[i].rfind("Called: FSOUND_Stream_Stop(", 0), 0u) << lines[i];
  EXPECT_EQ(lines[i + 1].rfind("Called: FSOUND_Stream_Close(", 0), 0u) << lines[i + 1];
  EXPECT_EQ(lines[i + 2], "Called: FSOUND_Close()");
  EXPECT_EQ(log.back(), '\n');  // the next run's first line begins a line of its own
  struct stat info;
  ASSERT_EQ(::stat((dir / "state/sorvante/stubs.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Two players at once append to one log: every line stays whole, a call with its result or
// the close line, and each player's run is there from its start to its close.
TEST(PlayerRun, TwoPlayersAtOnceKeepTheSharedLogsLinesWhole) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(make_files(dir, 2.0));
  player_test::ChildProcess players[2];
  for (player_test::ChildProcess& player : players) {
    ASSERT_TRUE(player.start({demo, "/sa"}, dir.path(), player_test::unattended_env(dir.path())));
  }
  for (player_test::ChildProcess& player : players) {
    EXPECT_EQ(player.wait(120), 0) << player.output();
  }
  const std::string log = text_of(dir / "state/sorvante/stubs.txt");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  const std::regex call_with_result(R"(Called: FSOUND_[A-Za-z_]+\([0-9A-F, -]*\) = -?[0-9]+)");
  int starts = 0;
  int closes = 0;
  int torn = 0;
  std::size_t start = 0;
  for (std::size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    if (line == "Called: FSOUND_Close()") {
      ++closes;
    } else if (!std::regex_match(line, call_with_result)) {
      if (++torn <= 3) ADD_FAILURE() << "torn line: " << line;
    } else if (line == "Called: FSOUND_Init(44100, 32, 0) = 1") {
      ++starts;
    }
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(closes, 2);
}

// A picture that cannot be written is said on stderr, as the capture's other failures are, not
// only in the debugger output.
TEST(PlayerRun, AFrameThatCannotBeCapturedIsSaid) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(make_files(dir, 1.0));
  // A folder where the picture's file would be made.
  std::filesystem::create_directories(dir / "frames/frame-0.ppm.part");
  const DemoRun run = run_demo(
      dir, demo, {"/sa"}, dir.path(),
      {{"SORVANTE_DEBUG", std::nullopt},
       {"SORVANTE_CAPTURE_TICKS", "0"},
       {"SORVANTE_CAPTURE_FOLDER", dir / "frames"}});
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("Frame capture: cannot write " + (dir / "frames") + "/frame-0.ppm\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
