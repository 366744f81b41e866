#pragma once

// Interface of the sound module "fmod.dll": the entry points it exports (plain C names) and
// the numeric constants their callers pass. The player never links the module; it looks the
// entry points up by name and calls them through the pointer types below.
//
// Behaviour the callers rely on:
// - Every entry point except FSOUND_GetError sets the error code: FSOUND_ERR_NONE on success,
//   the reason on failure. FSOUND_GetError returns the code of the most recent call.
// - Bool-like results are signed char: 1 on success, 0 on failure.
// - Stream handles stay valid until FSOUND_Stream_Close or FSOUND_Close; a handle that is no
//   longer open (or never was) is refused with FSOUND_ERR_INVALID_PARAM, never dereferenced.
// - FSOUND_Stream_GetTime is the position actually played (what the output device has taken),
//   not what has been decoded ahead; it never passes the stream's length.
// - Streams do not loop: at the end of the data the stream stops and keeps its final position.
// - FSOUND_Stream_Stop keeps the position; FSOUND_Stream_Play continues from it (from the start
//   once the stream has played to its end).

#include <cstdint>

struct FSOUND_STREAM;

// Channel arguments.
constexpr int FSOUND_FREE = -1;  // play: pick a free channel
constexpr int FSOUND_ALL = -3;   // set pan: every channel

// Pan: 0 is left, 128 the middle, 255 right; FSOUND_STEREOPAN plays both sides unchanged.
constexpr int FSOUND_STEREOPAN = -1;

// Stream open mode flags. Only FSOUND_LOADMEMORY changes what the module does; the format
// flags are accepted and ignored, since an MP3 stream carries its own format.
constexpr unsigned int FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x00000002;
constexpr unsigned int FSOUND_LOOP_BIDI = 0x00000004;
constexpr unsigned int FSOUND_8BITS = 0x00000008;
constexpr unsigned int FSOUND_16BITS = 0x00000010;
constexpr unsigned int FSOUND_MONO = 0x00000020;
constexpr unsigned int FSOUND_STEREO = 0x00000040;
constexpr unsigned int FSOUND_UNSIGNED = 0x00000080;
constexpr unsigned int FSOUND_SIGNED = 0x00000100;
constexpr unsigned int FSOUND_2D = 0x00002000;
constexpr unsigned int FSOUND_LOADMEMORY = 0x00008000;  // first argument is data, length in bytes
constexpr unsigned int FSOUND_MPEGACCURATE = 0x00020000;  // seeking is always sample-exact here

// Output types for FSOUND_SetOutput; the module always plays through its one audio backend.
constexpr int FSOUND_OUTPUT_NOSOUND = 0;
constexpr int FSOUND_OUTPUT_WINMM = 1;
constexpr int FSOUND_OUTPUT_DSOUND = 2;
constexpr int FSOUND_OUTPUT_A3D = 3;

// Error codes (FSOUND_GetError).
constexpr int FSOUND_ERR_NONE = 0;
constexpr int FSOUND_ERR_BUSY = 1;           // a call that must come before FSOUND_Init
constexpr int FSOUND_ERR_UNINITIALIZED = 2;  // FSOUND_Init was not called
constexpr int FSOUND_ERR_INIT = 3;           // the output device could not be opened
constexpr int FSOUND_ERR_ALLOCATED = 4;
constexpr int FSOUND_ERR_PLAY = 5;
constexpr int FSOUND_ERR_OUTPUT_FORMAT = 6;
constexpr int FSOUND_ERR_COOPERATIVELEVEL = 7;
constexpr int FSOUND_ERR_CREATEBUFFER = 8;
constexpr int FSOUND_ERR_FILE_NOTFOUND = 9;
constexpr int FSOUND_ERR_FILE_FORMAT = 10;  // no decodable MP3 frame in the data
constexpr int FSOUND_ERR_FILE_BAD = 11;     // the file could not be read
constexpr int FSOUND_ERR_MEMORY = 12;
constexpr int FSOUND_ERR_VERSION = 13;
constexpr int FSOUND_ERR_INVALID_PARAM = 14;
constexpr int FSOUND_ERR_NO_EAX = 15;
constexpr int FSOUND_ERR_NO_EAX2 = 16;
constexpr int FSOUND_ERR_CHANNEL_ALLOC = 17;  // no free channel
constexpr int FSOUND_ERR_RECORD = 18;
constexpr int FSOUND_ERR_MEDIAPLAYER = 19;

// The module is built with hidden visibility; these are the entry points it exports.
#pragma GCC visibility push(default)
extern "C" {

// Before FSOUND_Init only: records the output type (0..3) and returns 1.
signed char FSOUND_SetOutput(int output_type);
// Before FSOUND_Init only: the output buffer length in milliseconds (10..1000).
signed char FSOUND_SetBufferSize(int length_ms);
// Opens the audio output at mix_rate Hz (4000..96000) with max_channels (1..1024) channels.
signed char FSOUND_Init(int mix_rate, int max_channels, unsigned int flags);
// Stops every channel, closes every stream and the output. Harmless when not initialised.
void FSOUND_Close();
int FSOUND_GetError();

// name_or_data is a file name, or with FSOUND_LOADMEMORY a block of `length` bytes that must
// stay alive until the stream is closed. offset/length select a part of the file or block
// (length 0 with a file: to its end). Returns null on failure.
FSOUND_STREAM* FSOUND_Stream_Open(const char* name_or_data, unsigned int mode, int offset,
                                  int length);
// Plays the stream on `channel` (or FSOUND_FREE); returns the channel used, -1 on failure.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms);
int FSOUND_Stream_GetTime(FSOUND_STREAM* stream);
signed char FSOUND_SetPan(int channel, int pan);

}  // extern "C"
#pragma GCC visibility pop

// Pointer types for binding the entry points by name.
using FSOUND_SetOutput_fn = decltype(&FSOUND_SetOutput);
using FSOUND_SetBufferSize_fn = decltype(&FSOUND_SetBufferSize);
using FSOUND_Init_fn = decltype(&FSOUND_Init);
using FSOUND_Close_fn = decltype(&FSOUND_Close);
using FSOUND_GetError_fn = decltype(&FSOUND_GetError);
using FSOUND_Stream_Open_fn = decltype(&FSOUND_Stream_Open);
using FSOUND_Stream_Play_fn = decltype(&FSOUND_Stream_Play);
using FSOUND_Stream_Stop_fn = decltype(&FSOUND_Stream_Stop);
using FSOUND_Stream_Close_fn = decltype(&FSOUND_Stream_Close);
using FSOUND_Stream_SetTime_fn = decltype(&FSOUND_Stream_SetTime);
using FSOUND_Stream_GetTime_fn = decltype(&FSOUND_Stream_GetTime);
using FSOUND_SetPan_fn = decltype(&FSOUND_SetPan);
