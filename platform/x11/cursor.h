#pragma once

namespace platform {

// The mouse cursor's display count, process-wide as on the original platform: the cursor is
// hidden while the count is below 0. Device windows apply the flag (a blank cursor) when
// they are created and whenever their messages are polled.

// Adds 1 (show) or subtracts 1 (hide) and returns the new display count.
int show_cursor(bool show);

// True while the display count is below 0.
bool cursor_hidden();

// Grows by one whenever the hidden flag flips, so windows can tell they are out of date.
unsigned cursor_generation();

}  // namespace platform
