#pragma once

// Shows the text in a "Fatal Error" box with a warning icon, then ends the process with the
// code at once (other threads included), as a fatal start-up failure must.
[[noreturn]] void fatal_error(const char* text, int code);
