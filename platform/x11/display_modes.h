#pragma once

#include <vector>

namespace platform {

// One display mode of the primary output. X cannot change the colour depth, so every mode
// has the desktop's bits per pixel.
struct DisplayMode {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  int refresh_rate = 0;  // Hz, rounded; 0 when the server gives no timing (Xvfb)
  unsigned long id = 0;  // the server's mode id
};

// The primary output's modes, smallest first (by width, height, then refresh rate). Empty
// when there is no X server or no XRandR 1.2.
std::vector<DisplayMode> list_display_modes();

// The mode the primary output shows now (its size when the server has no mode record).
bool current_display_mode(DisplayMode& mode);

// Switches the primary output to the mode (one from list_display_modes). The desktop mode
// in force before the first switch is restored by restore_display_mode, at exit and when
// the process dies of a fatal signal. False when the server refuses.
bool change_display_mode(const DisplayMode& mode);

// Puts the desktop mode back after change_display_mode; nothing to do otherwise.
bool restore_display_mode();

// Whether a switched mode is waiting to be restored.
bool display_mode_changed();

}  // namespace platform
