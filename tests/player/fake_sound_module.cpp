// A stand-in sound library with canned answers, so the binding's call log can be checked
// line by line. Variants leave entry points out (FAKE_OMIT_GET_TIME, FAKE_OMIT_BUFFER_SIZE).

#include "platform/sound_module/sound_api.h"

namespace {
FSOUND_STREAM* const kStream = reinterpret_cast<FSOUND_STREAM*>(0x1234ABCD);
int g_time = 0;
}  // namespace

extern "C" {
signed char FSOUND_SetOutput(int) { return 1; }
#ifndef FAKE_OMIT_BUFFER_SIZE
signed char FSOUND_SetBufferSize(int) { return 1; }
#endif
signed char FSOUND_Init(int mix_rate, int, unsigned int) { return mix_rate == 44100 ? 1 : 0; }
void FSOUND_Close() {}
int FSOUND_GetError() { return 3; }
FSOUND_STREAM* FSOUND_Stream_Open(const char* data, unsigned int, int, int length) {
  return data != nullptr && length > 0 ? kStream : nullptr;
}
int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) { return stream == kStream ? 5 : -1; }
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream) { return stream == kStream; }
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) { return stream == kStream; }
signed char FSOUND_Stream_SetTime(FSOUND_STREAM*, int ms) {
  g_time = ms;
  return 1;
}
#ifndef FAKE_OMIT_GET_TIME
int FSOUND_Stream_GetTime(FSOUND_STREAM*) { return g_time += 250; }
#endif
signed char FSOUND_SetPan(int channel, int) { return channel == 5; }
}
