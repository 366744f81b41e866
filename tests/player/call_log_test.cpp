/*
 * Tests where the call log goes and how it appends, with each test pointing the log at a fresh
 * temporary folder. SetUp saves HOME and XDG_STATE_HOME, and TearDown puts them back, so the
 * environment changes made by one test do not reach the next. The tests check the file's path, its
 * mode and its folder's mode, and that folders are made only at the first line written to a given
 * folder. They also check the fallback to HOME when the state folder is unset, empty or relative,
 * and that a symlink or a FIFO in the file's place makes the append fail.
 */
#include "platform/system/call_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "player_fixture.h"

namespace {

class CallLog : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unset HOME is saved as an empty string, so TearDown sets HOME to an empty value rather
    // than leaving it unset.
    saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* state = std::getenv("XDG_STATE_HOME");
    // Unlike HOME, unset and set-to-empty are kept apart here, so TearDown can unset
    // XDG_STATE_HOME again.
    had_state_ = state != nullptr;
    if (had_state_) saved_state_ = state;
  }
  void TearDown() override {
    ::setenv("HOME", saved_home_.c_str(), 1);
    if (had_state_) {
      ::setenv("XDG_STATE_HOME", saved_state_.c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
  // Reads the whole file as bytes, so comparisons see exactly what was appended, with no line
  // break added.
  std::string text_of(const std::string& path) {
    const std::vector<uint8_t> bytes = player_test::read_file(path);
    return std::string(bytes.begin(), bytes.end());
  }

  player_test::TempDir dir_;
  std::string saved_home_;
  std::string saved_state_;
  bool had_state_ = false;
};

TEST_F(CallLog, CreatesItsFoldersAndAPrivateFile) {
  ::setenv("XDG_STATE_HOME", (dir_ / "missing/state").c_str(), 1);
  // The path is found before anything exists under "missing/state", so computing it creates
  // nothing.
  EXPECT_EQ(platform::call_log_path(), dir_ / "missing/state/sorvante/stubs.txt");
  ASSERT_TRUE(platform::append_call_log("Called: FSOUND_Close()"));
  // Appends add text exactly as given, with no separator: "Called: FSOUND_Close()" followed by "
  // more".
  ASSERT_TRUE(platform::append_call_log(" more"));
  const std::string path = platform::call_log_path();
  EXPECT_EQ(text_of(path), "Called: FSOUND_Close() more");
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // Only the permission bits are compared: the file is read/write for its owner alone, and at 53
  // the log's folder is owner-only too.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((dir_ / "missing/state/sorvante").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(CallLog, MakesItsFoldersAtTheFirstLineOnly) {
  const std::string state = dir_ / "once/state";
  ::setenv("XDG_STATE_HOME", state.c_str(), 1);
  ASSERT_TRUE(platform::append_call_log("first"));
  EXPECT_EQ(text_of(state + "/sorvante/stubs.txt"), "first");
  // Taken away behind the log's back: a log that made its folders for every line would bring
  // them back; one that made them at the first line cannot open the file any more.
  ASSERT_EQ(::unlink((state + "/sorvante/stubs.txt").c_str()), 0);
  // Removes "sorvante" first and then the state folder itself, through the "" suffix; this order
  // is needed because rmdir only removes empty folders.
  for (const char* folder : {"/sorvante", ""}) ASSERT_EQ(::rmdir((state + folder).c_str()), 0);
  EXPECT_FALSE(platform::append_call_log("second"));
  struct stat info;
  // The state folder is still gone, so the failed append did not make it again.
  EXPECT_NE(::stat(state.c_str(), &info), 0);

  // Another log folder is made at its own first line.
  const std::string other = dir_ / "other";
  ::setenv("XDG_STATE_HOME", other.c_str(), 1);
  // A new XDG_STATE_HOME value counts as a new folder, and its folders are made at this first
  // line.
  ASSERT_TRUE(platform::append_call_log("third"));
  ASSERT_TRUE(platform::append_call_log(" fourth"));
  EXPECT_EQ(text_of(other + "/sorvante/stubs.txt"), "third fourth");
}

TEST_F(CallLog, FallsBackToHomeForAnUnsetOrRelativeStateFolder) {
  ::setenv("HOME", dir_.path().c_str(), 1);
  // Three cases: unset, empty and relative; each gives the same path under HOME's .local/state.
  for (const char* state : {static_cast<const char*>(nullptr), "", "relative/state"}) {
    if (state == nullptr) {
      ::unsetenv("XDG_STATE_HOME");
    } else {
      ::setenv("XDG_STATE_HOME", state, 1);
    }
    EXPECT_EQ(platform::call_log_path(), dir_ / ".local/state/sorvante/stubs.txt");
  }
  ASSERT_TRUE(platform::append_call_log("x"));
  EXPECT_EQ(text_of(dir_ / ".local/state/sorvante/stubs.txt"), "x");
}

TEST_F(CallLog, NeverWritesThroughALink) {
  ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  ASSERT_EQ(::mkdir((dir_ / "sorvante").c_str(), 0700), 0);
  const std::string target = dir_ / "victim.txt";
  ASSERT_TRUE(player_test::write_file(target, {'o', 'k'}));
  // A symlink at the log's path points to another file; the append must fail, and the target must
  // still hold "ok".
  ASSERT_EQ(::symlink(target.c_str(), (dir_ / "sorvante/stubs.txt").c_str()), 0);
  EXPECT_FALSE(platform::append_call_log("injected"));
  EXPECT_EQ(text_of(target), "ok");
}

TEST_F(CallLog, SomethingOtherThanAFileInItsPlaceIsRefused) {
  ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
  ASSERT_EQ(::mkdir((dir_ / "sorvante").c_str(), 0700), 0);
  // A FIFO with no reader stands where the log file goes.
  ASSERT_EQ(::mkfifo((dir_ / "sorvante/stubs.txt").c_str(), 0600), 0);
  EXPECT_FALSE(platform::append_call_log("blocked?"));  // returns at once instead of blocking
}

}  // namespace
