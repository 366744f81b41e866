#pragma once

#include <chrono>

namespace platform {

// What the X server behind a display name answers a client that connects now, told apart
// only as far as deciding whether connecting again may help.
enum class XServerAnswer {
  nobody,   // no name, a name Xlib cannot read, or nothing listening behind it
  refuses,  // turns this client away for good: its authorisation, or a screen it lacks
  busy,     // there, but takes no client now: its client limit reached, or starting afresh
  accepts,  // takes this client now
};

// Connects to the server as Xlib would (the same sockets in the same order, the same
// authorisation from the user's authority file), reads its answer to the connection setup
// and hangs up. Waits at most `time_limit` for a remote host or a server that is slow to
// answer; no answer in time counts as nobody.
XServerAnswer ask_x_server(const char* display_name, std::chrono::milliseconds time_limit);

}  // namespace platform
