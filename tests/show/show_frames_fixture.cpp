/*
 * Reads the binary PPM frames the player captures and measures them for tests. read_frame fills a
 * Frame whose rgb holds width × height × 3 bytes, top row first, and every other function finds
 * pixel (x, y) at offset (y × width + x) × 3. The whole-frame counters step through rgb in threes
 * and never look at width or height. The patch functions check the square against the frame's
 * bounds, and a square reaching outside fails or, for patch_colours, comes back empty.
 * largest_colour_share finds the most common colour and then measures it with count_colour.
 */
#include "show_frames.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>

#include "tests/player/player_fixture.h"

namespace show_frames {

// A binary PPM as the capture writes it: "P6", a "# tick N" comment, width, height, 255.
bool read_frame(const std::string& path, Frame& frame) {
  const std::vector<uint8_t> bytes = player_test::read_file(path);
  // fields[0] stands for the "P6" magic, then width, height and maximum value. Whitespace and "#"
  // comments before each field are skipped, and a "# tick N" comment before any of them sets
  // frame.tick.
  int fields[4] = {};
  size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    for (;;) {
      while (at < bytes.size() && std::isspace(bytes[at]) != 0) ++at;
      if (at < bytes.size() && bytes[at] == '#') {
        const size_t start = at;
        while (at < bytes.size() && bytes[at] != '\n') ++at;
        const std::string comment(bytes.begin() + static_cast<long>(start),
                                  bytes.begin() + static_cast<long>(at));
        // The offset 7 is the length of "# tick ", so atoi starts at the number.
        if (comment.rfind("# tick ", 0) == 0) frame.tick = std::atoi(comment.c_str() + 7);
        continue;
      }
      break;
    }
    if (field == 0) {
      if (at + 2 > bytes.size() || bytes[at] != 'P' || bytes[at + 1] != '6') return false;
      at += 2;
      continue;
    }
    int value = 0;
    int digits = 0;
    // A number stops at six digits, so no value exceeds 999999 and the int cannot overflow. A
    // longer run leaves its remaining digits to be read as the next field.
    while (at < bytes.size() && std::isdigit(bytes[at]) != 0 && digits < 6) {
      value = value * 10 + (bytes[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    fields[field] = value;
  }
  frame.width = fields[1];
  frame.height = fields[2];
  if (fields[3] != 255 || frame.width <= 0 || frame.height <= 0) return false;
  // One whitespace byte follows the maximum value. The pixel data must then fill the rest of the
  // file exactly: an 800 x 600 frame needs 1,440,000 bytes after it.
  const size_t start = at + 1;
  const size_t size = static_cast<size_t>(frame.width) * frame.height * 3;
  if (bytes.size() != start + size) return false;
  frame.rgb.assign(bytes.begin() + static_cast<long>(start), bytes.end());
  return true;
}

// How many pixels are within tolerance of the colour.
int count_colour(const Frame& frame, int r, int g, int b, int tolerance) {
  int count = 0;
  for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
    if (std::abs(frame.rgb[i] - r) <= tolerance && std::abs(frame.rgb[i + 1] - g) <= tolerance &&
        std::abs(frame.rgb[i + 2] - b) <= tolerance) {
      ++count;
    }
  }
  return count;
}

// Whether every pixel of the square of the given half side around (x, y) is within tolerance
// of the colour.
bool patch_is(const Frame& frame, int x, int y, int half, int r, int g, int b, int tolerance) {
  for (int py = y - half; py <= y + half; ++py) {
    for (int px = x - half; px <= x + half; ++px) {
      if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return false;
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(py) * frame.width + px) * 3];
      if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance ||
          std::abs(p[2] - b) > tolerance) {
        return false;
      }
    }
  }
  return true;
}

PatchColours patch_colours(const Frame& frame, int x, int y, int half) {
  PatchColours found;
  // The bounds are checked once, before any pixel is read, so a square reaching outside returns
  // colours 0 with low 255 and high 0.
  if (x - half < 0 || y - half < 0 || x + half >= frame.width || y + half >= frame.height) {
    return found;
  }
  std::set<int> colours;
  for (int py = y - half; py <= y + half; ++py) {
    for (int px = x - half; px <= x + half; ++px) {
      const uint8_t* p = &frame.rgb[(static_cast<size_t>(py) * frame.width + px) * 3];
      // Each pixel is packed as 0xRRGGBB, so the set's size is the number of distinct colours.
      colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
      for (int c = 0; c < 3; ++c) {
        found.low[c] = std::min<int>(found.low[c], p[c]);
        found.high[c] = std::max<int>(found.high[c], p[c]);
      }
    }
  }
  found.colours = static_cast<int>(colours.size());
  return found;
}

int count_passing(const Frame& frame, PixelTest test) {
  int count = 0;
  for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) count += test(&frame.rgb[i]) ? 1 : 0;
  return count;
}

bool patch_passes(const Frame& frame, int x, int y, int half, PixelTest test) {
  for (int py = y - half; py <= y + half; ++py) {
    for (int px = x - half; px <= x + half; ++px) {
      if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return false;
      if (!test(&frame.rgb[(static_cast<size_t>(py) * frame.width + px) * 3])) return false;
    }
  }
  return true;
}

// The pixel at (x, y) as "r g b", for failure messages.
std::string pixel_at(const Frame& frame, int x, int y) {
  if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return "outside";
  const uint8_t* p = &frame.rgb[(static_cast<size_t>(y) * frame.width + x) * 3];
  return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
}

// The brightest channel of any pixel.
int brightest(const Frame& frame) {
  // An empty frame gives -1, which is below any real channel value.
  return frame.rgb.empty() ? -1 : *std::max_element(frame.rgb.begin(), frame.rgb.end());
}

double largest_colour_share(const Frame& frame, int tolerance) {
  if (frame.rgb.empty()) return 0.0;
  // Colours counted in cells of the tolerance's size; the most common cell and its
  // neighbours stand for the most common colour.
  const int cell = std::max(1, tolerance);
  std::map<int, int> cells;
  for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3) {
    // Each channel is bucketed by cell. With tolerance 8, a value of 100 falls in cell 12.
    ++cells[(frame.rgb[i] / cell) << 16 | (frame.rgb[i + 1] / cell) << 8 | frame.rgb[i + 2] / cell];
  }
  int best = 0, best_count = 0;
  for (const auto& [key, count] : cells) {
    // The comparison is strict and the map iterates keys in ascending order, so a tie goes to the
    // lowest cell.
    if (count > best_count) {
      best = key;
      best_count = count;
    }
  }
  // The cell's centre stands for its colour, clamped to 255. For example, cell 12 with cell size 8
  // gives 12 × 8 + 4 = 100.
  const uint8_t r = static_cast<uint8_t>(std::min(255, (best >> 16) * cell + cell / 2));
  const uint8_t g = static_cast<uint8_t>(std::min(255, ((best >> 8) & 0xFF) * cell + cell / 2));
  const uint8_t b = static_cast<uint8_t>(std::min(255, (best & 0xFF) * cell + cell / 2));
  // Counting at that centre with the same tolerance also takes in pixels from neighbouring cells.
  // Dividing by the pixel count gives the share.
  return static_cast<double>(count_colour(frame, r, g, b, tolerance)) /
         static_cast<double>(frame.rgb.size() / 3);
}

}  // namespace show_frames
