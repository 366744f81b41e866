#include "player/fmod_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/memory_module.h"
#include "platform/module_loader.h"
#include "player_fixture.h"
#include "runtime/sound_calls.h"

namespace {

platform::MemoryModule* map_file(const char* path) {
  const std::vector<uint8_t> bytes = player_test::read_file(path);
  return platform::load_memory_module(bytes.data(), bytes.size(), "fmod.dll");
}

TEST(FmodBinding, NeedsTheTenEntryPointsThePlayerUses) {
  EXPECT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE)));
  // SetBufferSize is looked up but never called: its absence does not matter.
  EXPECT_TRUE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE_NO_BUFFER_SIZE)));
  EXPECT_FALSE(bind_fmod_image(map_file(SORVANTE_FAKE_SOUND_MODULE_NO_GET_TIME)));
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

  static const char data[16] = {1};
  EXPECT_FALSE(calls->set_output(2));
  EXPECT_TRUE(calls->init(44100, 32, 0));
  EXPECT_EQ(calls->get_error(), 3);
  void* stream = calls->stream_open(data, 0x802B, 16);
  EXPECT_EQ(stream, reinterpret_cast<void*>(uintptr_t{0x1234ABCD}));
  EXPECT_TRUE(calls->stream_set_time(stream, 0));
  EXPECT_EQ(calls->stream_play(-1, stream), 5);
  EXPECT_TRUE(calls->set_pan(5, -1));
  EXPECT_EQ(calls->stream_get_time(stream), 250);
  EXPECT_TRUE(calls->stream_stop(stream));
  EXPECT_TRUE(calls->stream_close(stream));
  EXPECT_FALSE(calls->stream_close(nullptr));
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
      "Called: FSOUND_Close()";
  const std::vector<uint8_t> log = player_test::read_file(dir / "state/sorvante/stubs.txt");
  EXPECT_EQ(std::string(log.begin(), log.end()), expected);
  ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
