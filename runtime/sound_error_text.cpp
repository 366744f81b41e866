/*
 * Maps a sound-library error code to its text by indexing a fixed table; any code outside the
 * table gets a generic text.
 */
#include "runtime/sound_error_text.h"

namespace {

// Indexed by error code; the texts are the library's, blanks included.
constexpr const char* kErrorTexts[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

// The count follows the table, so adding a text widens the accepted range with no other change.
constexpr int kErrorTextCount = static_cast<int>(sizeof(kErrorTexts) / sizeof(kErrorTexts[0]));

}  // namespace

const char* fmod_error_text(int error_code) {
  // Negative codes and codes past the last text, such as 20 with the twenty texts here, return
  // "Unknown error" rather than reading outside the array.
  if (error_code < 0 || error_code >= kErrorTextCount) return "Unknown error";
  return kErrorTexts[error_code];
}
