/*
 * Tests the sound binding against a fake sound library and against the real module.
 * bind_fmod_image binds a module loaded from bytes in memory, and bind_fmod_module binds one
 * opened by the module loader. Both fail when FSOUND_Stream_GetTime is missing, but not when
 * FSOUND_SetBufferSize is missing. After a bind, get_fmod_sound_calls gives the SoundCallsC table:
 * each call reaches the library, and one line naming the call, its arguments and its result is
 * appended to the call log under XDG_STATE_HOME. The tests check the exact log text, that a close
 * line ends so the next run starts a fresh line, and that writers running at once neither tear nor
 * reorder lines.
 */
#include "player/fmod_binding.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/memory_module.h"
#include "platform/system/module_loader.h"
#include "player_fixture.h"
#include "runtime/sound_calls.h"

namespace {

// Reads the whole file and hands its bytes to the in-memory loader under the name "fmod.dll".
platform::MemoryModule* map_file(const char* path) {
  const std::vector<uint8_t> bytes = player_test::read_file(path);
  return platform::load_memory_module(bytes.data(), bytes.size(), "fmod.dll");
}

TEST(FmodBinding, NeedsTheTenEntryPointsThePlayerUses) {
  EXPECT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE)));
  // SetBufferSize is looked up but never called: its absence does not matter.
  EXPECT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE_NO_BUFFER_SIZE)));
  EXPECT_FALSE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE_NO_GET_TIME)));
  // A null image or a null module is refused with false.
  EXPECT_FALSE(bind_fmod_image(nullptr));

  EXPECT_TRUE(bind_fmod_module(platform::open_module(SORVANTE_FAKE_SOUND_MODULE)));
  EXPECT_FALSE(bind_fmod_module(platform::open_module(SORVANTE_FAKE_SOUND_MODULE_NO_GET_TIME)));
  EXPECT_FALSE(bind_fmod_module(nullptr));
  // The real sound module binds both ways.
  EXPECT_TRUE(bind_fmod_image(map_file(SORVANTE_SOUND_MODULE)));
  EXPECT_TRUE(bind_fmod_module(platform::open_module(SORVANTE_SOUND_MODULE)));
}

TEST(FmodBinding, EveryCallAndResultIsLogged) {
  player_test::TempDir dir;
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  ASSERT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE)));
  const SoundCallsC* calls = get_fmod_sound_calls();
  ASSERT_NE(calls, nullptr);

  // The address of data shows up in the Stream_OpenFile log line, so the expected text at 522 is
  // built from it as 16 hex digits.
  static const char data[16] = {1};
  // set_output writes no log line: the expected log begins with the Init line.
  EXPECT_FALSE(calls->set_output(2));
  EXPECT_TRUE(calls->init(44100, 32, 0));
  EXPECT_EQ(calls->get_error(), 3);
  // Here 0x802B is logged in decimal as 32811, and the returned stream 0x1234ABCD as 305441741.
  // Later calls print the same stream as a 16-digit hex pointer.
  void* stream = calls->stream_open(data, 0x802B, 16);
  EXPECT_EQ(stream, reinterpret_cast<void*>(uintptr_t{0x1234ABCD}));
  EXPECT_TRUE(calls->stream_set_time(stream, 0));
  EXPECT_EQ(calls->stream_play(-1, stream), 5);
  EXPECT_TRUE(calls->set_pan(5, -1));
  // SetTime stored 0, and the fake's GetTime adds 250 to it on each call, giving 250.
  EXPECT_EQ(calls->stream_get_time(stream), 250);
  EXPECT_TRUE(calls->stream_stop(stream));
  EXPECT_TRUE(calls->stream_close(stream));
  // A null stream is logged as sixteen zeros, with result 0.
  EXPECT_FALSE(calls->stream_close(nullptr));
  // Close has no result, so its line has no " = ..." part.
  calls->close();

  char data_address[32];
  std::snprintf(data_address, sizeof(data_address), "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(data)));
  const std::string expected = std::string() +
      "Called: FSOUND_Init(44100, 32, 0) = 1\n"
      "Called: FSOUND_GetError() = 3\n"
      "Called: FSOUND_Stream_OpenFile(" + data_address + ", 32811, 16) = 305441741\n"
      "Called: FSOUND_Stream_SetTime(000000001234ABCD, 0) = 1\n"
      "Called: FSOUND_Stream_Play(-1, 000000001234ABCD) = 5\n"
      "Called: FSOUND_Stream_SetPan(5, -1) = 1\n"
      "Called: FSOUND_Stream_GetTime(000000001234ABCD) = 250\n"
      "Called: FSOUND_Stream_Stop(000000001234ABCD) = 1\n"
      "Called: FSOUND_Stream_Close(000000001234ABCD) = 1\n"
      "Called: FSOUND_Stream_Close(0000000000000000) = 0\n"
      "Called: FSOUND_Close()\n";
  const std::vector<uint8_t> log = player_test::read_file(dir / "state/sorvante/stubs.txt");
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);
  ::unsetenv("XDG_STATE_HOME");
}

// The log as lines, each with its line break taken off; a text after the last line break is
// a line of its own, marked by `unended`.
std::vector<std::string> lines_of(const std::string& text, bool& unended) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits on each '\n'. For example "a\nb" gives {"a", "b"} with unended true, "a\n" gives {"a"}
  // with unended false, and empty text gives no lines.
  for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  unended = start < text.size();
  if (unended) lines.push_back(text.substr(start));
  return lines;
}

std::string log_text(const player_test::TempDir& dir) {
  const std::vector<uint8_t> log = player_test::read_file(dir / "state/sorvante/stubs.txt");
  return std::string(log.begin(), log.end());
}

// The close line ends like every other, so the next run that appends to the log begins a line
// of its own.
TEST(FmodBinding, TheNextRunBeginsALineOfItsOwnAfterClose) {
  player_test::TempDir dir;
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  ASSERT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE)));
  const SoundCallsC* calls = get_fmod_sound_calls();
  // Two init/close rounds in the same process stand for two runs appending to the same log.
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(calls->init(44100, 32, 0));
    calls->close();
  }
  EXPECT_EQ(log_text(dir),
            "Called: FSOUND_Init(44100, 32, 0) = 1\n"
            "Called: FSOUND_Close()\n"
            "Called: FSOUND_Init(44100, 32, 0) = 1\n"
            "Called: FSOUND_Close()\n");
  ::unsetenv("XDG_STATE_HOME");
}

// Writers that append to one log at once, as two players do: each line of each writer reaches
// the log whole and in its writer's order, whether the writers are processes or threads.
TEST(FmodBinding, WritersAtOnceNeverTearALine) {
  // Three writers each making 1500 calls, with two log lines per call, give 9000 expected lines.
  constexpr int kWriters = 3;
  constexpr int kCalls = 1500;
  ASSERT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE)));
  const SoundCallsC* calls = get_fmod_sound_calls();
  void* const stream = reinterpret_cast<void*>(uintptr_t{0x1234ABCD});
  // Each writer's numbers are its own, and the fake library keeps no state for these calls.
  const auto number = [](int writer, int call) { return writer * 100000 + call; };
  const auto write_lines = [&](int writer) {
    for (int i = 0; i < kCalls; ++i) {
      calls->stream_play(number(writer, i), stream);
      calls->set_pan(5, number(writer, i));
    }
  };
  // Every line a writer writes, mapped to its writer and place.
  std::map<std::string, std::pair<int, int>> expected;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int i = 0; i < kCalls; ++i) {
      char play[96];
      char pan[96];
      std::snprintf(play, sizeof play, "Called: FSOUND_Stream_Play(%d, 000000001234ABCD) = 5",
                    number(writer, i));
      std::snprintf(pan, sizeof pan, "Called: FSOUND_Stream_SetPan(5, %d) = 1", number(writer, i));
      expected[play] = {writer, 2 * i};
      expected[pan] = {writer, 2 * i + 1};
    }
  }

  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"processes", [&] {
         // The writers wait on a pipe and start together when the test closes it.
         int start[2];
         // The children block reading the pipe until end-of-file. That comes only once every write
         // end is closed: each child closes its own copy, and the parent closes its copy after
         // forking all the writers.
         ASSERT_EQ(::pipe(start), 0);
         std::vector<pid_t> children;
         for (int writer = 0; writer < kWriters; ++writer) {
           const pid_t child = ::fork();
           ASSERT_GE(child, 0);
           if (child == 0) {
             ::close(start[1]);
             char byte;
             while (::read(start[0], &byte, 1) > 0) {
             }
             // _exit ends the child without running the parent's test teardown or exit handlers a
             // second time.
             write_lines(writer);
             ::_exit(0);
           }
           children.push_back(child);
         }
         ::close(start[0]);
         ::close(start[1]);
         for (const pid_t child : children) {
           int status = 0;
           ASSERT_EQ(::waitpid(child, &status, 0), child);
           EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         }
       }},
      {"threads", [&] {
         std::vector<std::thread> threads;
         for (int writer = 0; writer < kWriters; ++writer) {
           threads.emplace_back(write_lines, writer);
         }
         for (std::thread& thread : threads) thread.join();
       }},
  };
  for (const auto& [way, run_writers] : ways) {
    SCOPED_TRACE(way);
    player_test::TempDir dir;
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    run_writers();
    bool unended = false;
    const std::vector<std::string> lines = lines_of(log_text(dir), unended);
    EXPECT_FALSE(unended);
    // The counts must match, and every line must also be found among the expected lines, so a
    // missing line cannot be hidden by an extra one.
    ASSERT_EQ(lines.size(), expected.size());
    std::vector<int> next(kWriters, 0);
    int torn = 0;
    int out_of_order = 0;
    // A line not among the expected lines is torn. A known line must have the next place for its
    // writer.
    for (const std::string& line : lines) {
      const auto found = expected.find(line);
      if (found == expected.end()) {
        if (++torn <= 3) ADD_FAILURE() << "torn line: " << line;
        continue;
      }
      const auto [writer, place] = found->second;
      // Only the first three faults of each kind are reported, to keep the output short.
      if (place != next[writer] && ++out_of_order <= 3) ADD_FAILURE() << "out of order: " << line;
      // next moves past the line's place even after a slip, so one swap is counted once rather
      // than for every later line.
      next[writer] = place + 1;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(out_of_order, 0);
    ::unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
