// End-to-end runs of the real executable as a child process, unattended, under the X server
// the test runs with.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/x11/x11_display.h"
#include "player_fixture.h"
#include "tests/platform/display_required.h"

namespace {

using player_test::EnvChanges;
using player_test::TempDir;

// A missing file reads as an empty string.
std::string text_of(const std::string& path) {
  const std::vector<uint8_t> bytes = player_test::read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

bool exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a link counts as existing even when its target is gone.
  return ::lstat(path.c_str(), &info) == 0;
}

using player_test::DemoRun;
using player_test::run_demo;

// Files for "/sa" runs: a document of `seconds` and its music made by the build's own tools,
// and the two modules beside the program. False when a tool fails.
bool make_files(const TempDir& dir, double seconds) {
  std::string ignored;
  const std::string length = std::to_string(seconds);
  // The && chain stops at the first tool or copy that fails; to_string turns 1.0 into "1.000000",
  // the length the tools receive.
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
  // Two switches at once are refused before the setup dialog would be shown.
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.output.find("Fatal Error: Invalid command-line parameters."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Setup dialog"), std::string::npos) << run.output;
}

TEST(PlayerRun, ExportSwitchesWriteTheResourcesBesideTheProgram) {
  const struct {
    const char* argument;
    // Each file the switch writes, paired with the build file it must equal byte for byte.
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
    // The run's current folder differs from the program's, so a file landing beside the program,
    // not in the current folder, shows where exports go.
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
      // For the two-file switches, one file of the other group must be absent: demo.dmo after /ED,
      // fmod.dll after /em.
      EXPECT_FALSE(exists(program / (std::string(c.files[0].first) == "fmod.dll" ? "demo.dmo" : "fmod.dll")));
    }
  }
}

TEST(PlayerRun, StartedByItsBareNameItExportsIntoTheCurrentFolder) {
  TempDir program;
  const std::string demo = player_test::install_demo(program);
  EnvChanges env = player_test::unattended_env(program.path());
  std::string output;
  // argv[0] is the bare name while the program path is passed apart, so the player sees no folder
  // in its own name; the current folder is where the exports must land.
  EXPECT_EQ(player_test::run_program({"demo", "/ea"}, program.path(), env, output, 60, demo), 0) << output;
  for (const char* name : {"fmod.dll", "blurplugin.dll", "demo.dmo", "music.mp3"}) {
    EXPECT_TRUE(exists(program / name)) << name;
  }
}

TEST(PlayerRun, AnExportNeverWritesThroughALink) {
  TempDir program;
  const std::string demo = player_test::install_demo(program);
  ASSERT_TRUE(player_test::write_file(program / "victim", {'k', 'e', 'e', 'p'}));
  // demo.dmo is a link to another file; the export must fail with its message and leave that
  // file's contents as they were.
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
  // The setup dialog's answer as the debugger output logs it, and a clock reading from the sound
  // library, show the show actually played.
  EXPECT_NE(run.output.find("Setup dialog: run, fullscreen 0, resolution 3"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Called: FSOUND_Stream_GetTime("), std::string::npos);
}

// A TCP port of this machine behind a display that cannot be reached, as ssh leaves one
// behind: held bound with nobody listening (a connection is refused), or listened on by a
// thread that takes each connection and hangs up at once (a forwarding whose far side is gone),
// counting them.
class UnreachableDisplayPort {
 public:
  // Binding to port 0 lets the system pick a free loopback port; getsockname then reads back which
  // one.
  explicit UnreachableDisplayPort(bool hangs_up) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      // On any failure port_ stays 0, so display() answers an empty string.
      return;
    }
    if (hangs_up) {
      if (::listen(fd_, 16) != 0) return;
      // The thread starts only after listen succeeded, so it never accepts on a socket that is not
      // listening.
      listener_ = std::thread([this] { hang_up_on_each(); });
    }
    // Set last, so only a socket fully set up yields a display.
    port_ = ntohs(address.sin_port);
  }
  ~UnreachableDisplayPort() {
    // Set before join: the listener sees it within one 20 ms poll and returns. The socket is
    // closed after the join, so the thread never polls a closed descriptor.
    stop_ = true;
    if (listener_.joinable()) listener_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  UnreachableDisplayPort(const UnreachableDisplayPort&) = delete;
  UnreachableDisplayPort& operator=(const UnreachableDisplayPort&) = delete;

  // The display on this port (display N is TCP port 6000 + N), or "" when none could be held.
  std::string display() const {
    return port_ > 6000 ? "127.0.0.1:" + std::to_string(port_ - 6000) + ".0" : std::string();
  }
  int connections() const { return connections_; }

 private:
  void hang_up_on_each() {
    while (!stop_) {
      pollfd waiting{fd_, POLLIN, 0};
      // The 20 ms timeout lets the loop see stop_ regularly; accept runs only once a connection is
      // waiting, so it does not block.
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      ::close(client);
    }
  }

  int fd_;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Atomic because the test thread reads it while the listener thread counts.
  std::atomic<int> connections_{0};
  std::thread listener_;
};

// A display that cannot be reached ends the player as no display does: the setup dialog is
// answered without one, and the device window cannot be made. Each connection, GTK's and the
// process's own, asks the server once: nothing waits for it to answer another time.
TEST(PlayerRun, ADisplayThatCannotBeReachedEndsAtTheFirstCall) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const struct {
    const char* what;
    std::optional<bool> hangs_up;  // none: no DISPLAY at all
  } cases[] = {
      {"nobody listens", false},
      {"the listener hangs up at once", true},
      {"no DISPLAY", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<UnreachableDisplayPort> port;
    std::optional<std::string> display;
    if (c.hangs_up) {
      // false binds without listening, so connections are refused; true starts the listener that
      // hangs up.
      port.emplace(*c.hangs_up);
      display = port->display();
      ASSERT_FALSE(display->empty());
    }
    // A nullopt display removes DISPLAY from the child's environment.
    const DemoRun run = run_demo(dir, demo, {}, dir.path(), {{"DISPLAY", display}});
    // All three cases must end with the same code and messages as when no display exists.
    EXPECT_EQ(run.code, 255) << run.output;
    EXPECT_NE(run.output.find("Setup dialog: run, fullscreen 0, resolution 3"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Error: Could not initialise graphics device (init windowed).\n"),
              std::string::npos)
        << run.output;
    if (c.hangs_up.value_or(false)) {
      EXPECT_GE(port->connections(), 1);
      // At most two connections, one per connection the comment above names, each trying once.
      EXPECT_LE(port->connections(), 2);
    }
  }
}

TEST(PlayerRun, MusicFileMissingEndsWithCode10) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  const DemoRun run = run_demo(dir, demo, {"/sm"}, dir.path());
  // /sm with no music file beside the program ends with code 10 after the earlier steps.
  EXPECT_EQ(run.code, 10) << run.output;
  EXPECT_NE(run.output.find("Fatal Error: loading music failed."), std::string::npos) << run.output;
  // The dialog, the loading window and the capability test ran first.
  EXPECT_NE(run.output.find("Setup dialog: run"), std::string::npos) << run.output;
}

TEST(PlayerRun, ADocumentWithAWrongMagicIsReportedThenEnds) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  // The /ea export writes a valid demo.dmo beside the program, which is then damaged in its first
  // byte.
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
  // The loader's format message must come before the fatal message that ends the run.
  EXPECT_LT(format, fatal);
}

TEST(PlayerRun, LibrariesFromFilesNeedTheSoundLibrary) {
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  // With no fmod.dll in the folder, /sd stops at the sound library before anything else loads.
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
  // A sound module in place of the blur module lacks the blur module's exports, so the load fails.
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
  // No sound call is logged, so the capability test ends the run before the sound library starts.
  EXPECT_EQ(run.output.find("Called: FSOUND_Init"), std::string::npos);
}

TEST(PlayerRun, TheCallLogFollowsPlaybackAndEndsWithClose) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(make_files(dir, 1.0));
  // The state folder must not exist yet, so this run is what creates it and the log inside it.
  ASSERT_FALSE(exists(dir / "state"));
  const DemoRun run = run_demo(dir, demo, {"/sa"}, dir.path());
  ASSERT_EQ(run.code, 0) << run.output;
  const std::string log = text_of(dir / "state/sorvante/stubs.txt");
  ASSERT_FALSE(log.empty());
  // Line by line: init, open, set time, play, pan, a clock reading per frame, stop, close.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on newlines; text after the last newline, if any, still becomes a line.
  while (start < log.size()) {
    const std::size_t end = log.find('\n', start);
    lines.push_back(log.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Five fixed opening lines, at least one clock reading and three closing lines make nine.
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
  // Counts the run of consecutive GetTime lines after the pan call.
  while (i < lines.size() && lines[i].rfind("Called: FSOUND_Stream_GetTime(", 0) == 0) {
    ++readings;
    ++i;
  }
  EXPECT_GT(readings, 5);
  // Exactly the three closing lines must follow the readings, nothing else.
  ASSERT_EQ(i + 3, lines.size()) << log;
  EXPECT_EQ(lines[i].rfind("Called: FSOUND_Stream_Stop(", 0), 0u) << lines[i];
  EXPECT_EQ(lines[i + 1].rfind("Called: FSOUND_Stream_Close(", 0), 0u) << lines[i + 1];
  EXPECT_EQ(lines[i + 2], "Called: FSOUND_Close()");
  EXPECT_EQ(log.back(), '\n');  // the next run's first line begins a line of its own
  struct stat info;
  ASSERT_EQ(::stat((dir / "state/sorvante/stubs.txt").c_str(), &info), 0);
  // The log must be readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Two players at once append to one log: every line stays whole, a call with its result or
// the close line, and each player's run is there from its start to its close.
TEST(PlayerRun, TwoPlayersAtOnceKeepTheSharedLogsLinesWhole) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  TempDir dir;
  const std::string demo = player_test::install_demo(dir);
  ASSERT_TRUE(make_files(dir, 2.0));
  // Both start in one folder; their output files differ by object address.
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
  // A whole line: a call, its arguments in hex digits, commas, spaces and minus signs, and an
  // integer result.
  const std::regex call_with_result(R"(Called: FSOUND_[A-Za-z_]+\([0-9A-F, -]*\) = -?[0-9]+)");
  int starts = 0;
  int closes = 0;
  int torn = 0;
  std::size_t start = 0;
  // Only lines ended by a newline are checked; the check above on the log's last byte rules out a
  // trailing partial line.
  for (std::size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    if (line == "Called: FSOUND_Close()") {
      ++closes;
    } else if (!std::regex_match(line, call_with_result)) {
      // Only the first three torn lines are reported, to keep a failing run's output short.
      if (++torn <= 3) ADD_FAILURE() << "torn line: " << line;
    } else if (line == "Called: FSOUND_Init(44100, 32, 0) = 1") {
      ++starts;
    }
  }
  EXPECT_EQ(torn, 0);
  // Each player logs its Init line once, so two runs give two starts and two closes.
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
  // A folder, not empty, where the picture would be: no file can be renamed over it.
  std::filesystem::create_directories(dir / "frames/frame-0.ppm/inside");
  // Debugger output is turned off, so the failure message can only reach the output through
  // stderr; capture starts at tick 0 into the prepared folder.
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
