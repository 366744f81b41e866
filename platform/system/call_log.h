#pragma once

#include <string>

namespace platform {

// The sound-call log: $XDG_STATE_HOME/sorvante/stubs.txt, or ~/.local/state/sorvante/stubs.txt
// when XDG_STATE_HOME is unset, empty or not an absolute path. Empty when neither can be
// worked out (no HOME).
std::string call_log_path();

// Appends the text unchanged to the call log: the folder is created (0700) when missing at
// the first line (not again for later lines of the same folder), the file is created 0600
// and opened for appending without following a link, written by one write and closed again
// for every line, so every line is on disk when this returns and the lines of processes that
// share the log never mix. False when the log cannot be written (a link or something other
// than a regular file in its place, no permission).
bool append_call_log(const char* text);

}  // namespace platform
