#pragma once

#include <cstdint>

// Marks one frame of playback while it is drawn. What a frame draws in all its layers and
// nested scenes shares the limits of one frame; the frames' numbers tell the layers of one
// frame from those of the next (the engine's effect budget reads them too). Main thread only.
class PlayerFrameC {
 public:
  // Begins the next frame; one begun while a frame is open belongs to that frame.
  PlayerFrameC();
  ~PlayerFrameC();
  PlayerFrameC(const PlayerFrameC&) = delete;
  PlayerFrameC& operator=(const PlayerFrameC&) = delete;

  // The number of the frame being drawn, counted from 1; 0 while none is.
  static uint64_t get_current();
};
