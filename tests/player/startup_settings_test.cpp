/*
 * Checks the player's startup settings as plain functions: the command-line switch parser and the
 * two predicates on its mode, the folder taken from the program path, the resolution table and
 * default display settings, the parser of the unattended setup answer, the loading percentage and
 * the GL version comparison. Each test drives one function with a table of inputs and the answers
 * they must give.
 */
#include <gtest/gtest.h>

#include "player/caps_test.h"
#include "player/command_line.h"
#include "player/loading_thread.h"
#include "player/resource_export.h"
#include "player/setup_dialog_proc.h"

namespace {

// With exactly one argument after the program name, a slash and two letters in any case pick the
// mode. Each other single argument in the table, such as a trailing space, no slash or an empty
// string, falls back to playing from resources. Two or more arguments after the program name make
// the mode invalid, even when each would be valid alone.
TEST(CommandLine, OneSwitchCaseIgnoredMoreIsInvalid) {
  const struct {
    std::vector<const char*> argv;
    StartupMode mode;
  } cases[] = {
      {{"demo"}, StartupMode::play_from_resources},
      {{"demo", "/ed"}, StartupMode::export_dlls},
      {{"demo", "/ED"}, StartupMode::export_dlls},
      {{"demo", "/Em"}, StartupMode::export_media},
      {{"demo", "/ea"}, StartupMode::export_all},
      {{"demo", "/sD"}, StartupMode::dlls_from_files},
      {{"demo", "/SM"}, StartupMode::media_from_files},
      {{"demo", "/sa"}, StartupMode::all_from_files},
      {{"demo", "/xyz"}, StartupMode::play_from_resources},
      {{"demo", "/ea "}, StartupMode::play_from_resources},
      {{"demo", "ea"}, StartupMode::play_from_resources},
      {{"demo", ""}, StartupMode::play_from_resources},
      {{"demo", "/ea", "/ed"}, StartupMode::invalid},
      {{"demo", "a", "b", "c"}, StartupMode::invalid},
  };
  for (const auto& c : cases) {
    // The streamed text names argv[1] so a failing row can be told apart; with no argument there
    // is none to show.
    EXPECT_EQ(parse_command_line(static_cast<int>(c.argv.size()), c.argv.data()), c.mode)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
  }
  // all_from_files counts as taking dlls from files and media_from_files does not; the reverse
  // holds for media.
  EXPECT_TRUE(dlls_from_files(StartupMode::all_from_files));
  EXPECT_FALSE(dlls_from_files(StartupMode::media_from_files));
  EXPECT_TRUE(media_from_files(StartupMode::media_from_files));
  EXPECT_FALSE(media_from_files(StartupMode::dlls_from_files));
}

// The result keeps everything up to and including the last slash, so "/demo" gives "/". With no
// slash, or a null path, it is empty.
TEST(ExportFolder, IsTheFolderPartOfTheProgramPath) {
  EXPECT_EQ(export_folder_of("/opt/show/demo"), "/opt/show/");
  EXPECT_EQ(export_folder_of("./demo"), "./");
  EXPECT_EQ(export_folder_of("demo"), "");
  EXPECT_EQ(export_folder_of("/demo"), "/");
  EXPECT_EQ(export_folder_of(nullptr), "");
}

// Indices 0 to 8 map to the nine sizes in order. Outside that range resolution_size returns false
// and leaves w and h as they were, which is why they are preset and checked afterwards. The
// defaults are windowed at index 3, which is 800 x 600.
TEST(Resolutions, NineSizesAndTheRestKeep640x480) {
  const int sizes[9][2] = {{400, 300},  {512, 384},  {640, 480},   {800, 600},  {1024, 768},
                           {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200}};
  for (int i = 0; i < 9; ++i) {
    int w = 0;
    int h = 0;
    ASSERT_TRUE(resolution_size(i, w, h));
    EXPECT_EQ(w, sizes[i][0]);
    EXPECT_EQ(h, sizes[i][1]);
  }
  int w = 640;
  int h = 480;
  EXPECT_FALSE(resolution_size(-1, w, h));
  EXPECT_FALSE(resolution_size(9, w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_FALSE(display_settings().fullscreen);
  EXPECT_EQ(display_settings().resolution_index, 3);
}

// "exit" is the only value in the table that answers not to run. "fullscreen:" followed by a
// number takes it as the index, so 8 gives 8 and 9 gives -1. Without digits the index stays at the
// default 3. Every value here other than "window" runs full screen, a bare "1" included.
TEST(Unattended, AnswersTheSetupDialog) {
  const struct {
    const char* value;
    bool run;
    bool fullscreen;
    int index;
  } cases[] = {
      {"window", true, false, 3},     {"exit", false, true, 3},
      {"fullscreen:0", true, true, 0}, {"fullscreen:8", true, true, 8},
      {"fullscreen:9", true, true, -1}, {"fullscreen:x", true, true, 3},
      {"fullscreen:", true, true, 3},  {"1", true, true, 3},
  };
  for (const auto& c : cases) {
    const UnattendedAnswer answer = parse_unattended_answer(c.value);
    EXPECT_EQ(answer.run, c.run) << c.value;
    EXPECT_EQ(answer.fullscreen, c.fullscreen) << c.value;
    EXPECT_EQ(answer.resolution_index, c.index) << c.value;
  }
}

// The percentage is calls * 100 / 155 in integer division, so 2 calls give 200 / 155 = 1 and 154
// give 99. For 166 calls the function itself returns 107, so any limit is left to the bar.
TEST(LoadProgress, PercentOf155Calls) {
  EXPECT_EQ(progress_percent(1), 0);  // 100 / 155 truncates
  EXPECT_EQ(progress_percent(2), 1);
  EXPECT_EQ(progress_percent(154), 99);
  EXPECT_EQ(progress_percent(155), 100);
  EXPECT_EQ(progress_percent(166), 107);  // the bar clamps
}

// The extension lookup is tested with its table in caps_extension_test.cpp.
TEST(Capabilities, VersionTextIsComparedByMajorAndMinor) {
  // Only the leading major.minor is compared, so the profile and vendor text after it do not
  // matter. 1.2.1 falls short of 1.3, and an empty or null text never passes.
  EXPECT_TRUE(version_at_least("4.5 (Compatibility Profile) Mesa 22.3.6", 1, 3));
  EXPECT_TRUE(version_at_least("1.3 Mesa", 1, 3));
  EXPECT_FALSE(version_at_least("1.2.1", 1, 3));
  EXPECT_FALSE(version_at_least("", 1, 3));
  EXPECT_FALSE(version_at_least(nullptr, 1, 3));
}

}  // namespace
