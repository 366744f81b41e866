#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Frames the player captured of its own window, and what tests look for in them.
namespace show_frames {

struct Frame {
  int tick = -1;  // the tick the frame was drawn for, from its "# tick N" comment
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

// A binary PPM as the capture writes it: "P6", a "# tick N" comment, width, height, 255.
bool read_frame(const std::string& path, Frame& frame);

// How many pixels are within tolerance of the colour.
int count_colour(const Frame& frame, int r, int g, int b, int tolerance);

// Whether every pixel of the square of the given half side around (x, y) is within tolerance
// of the colour.
bool patch_is(const Frame& frame, int x, int y, int half, int r, int g, int b, int tolerance);

// What the square of the given half side around (x, y) holds: how many different colours, and
// the lowest and highest value of each channel. A square that reaches outside the frame holds
// nothing (no colours).
struct PatchColours {
  int colours = 0;
  int low[3] = {255, 255, 255};
  int high[3] = {0, 0, 0};
};
PatchColours patch_colours(const Frame& frame, int x, int y, int half);

// A test of one pixel's red, green and blue.
using PixelTest = bool (*)(const uint8_t* rgb);
// How many pixels pass the test.
int count_passing(const Frame& frame, PixelTest test);
// Whether every pixel of the square of the given half side around (x, y) passes the test.
bool patch_passes(const Frame& frame, int x, int y, int half, PixelTest test);

// The pixel at (x, y) as "r g b", for failure messages.
std::string pixel_at(const Frame& frame, int x, int y);

// The brightest channel of any pixel.
int brightest(const Frame& frame);

// The share of the frame's pixels that are within tolerance of its most common colour.
double largest_colour_share(const Frame& frame, int tolerance);

// 2048 ticks a second: 120 beats a minute of 1024 ticks each.
constexpr int BEAT = 1024;

// The frames one stretch of the show asks the run to capture, and its checks of each (gtest
// expectations). The frame is 800 x 600 and was drawn at or after the tick asked for, before
// the stretch's end.
struct StretchChecks {
  const char* name;
  std::vector<int> ticks;
  int end_tick;
  void (*check)(const Frame& frame, int asked_tick);
};

StretchChecks sparks_checks();
StretchChecks trails_checks();
StretchChecks garden_checks();
StretchChecks puppet_checks();

}  // namespace show_frames
