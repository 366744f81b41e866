#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GraphicsDeviceC;
class PlayerC;

// Writes chosen frames of playback as binary PPM pictures, so that an end-to-end test can
// look at what the player drew at known ticks instead of racing a screen capture. Driven by
// two environment variables, both needed: SORVANTE_CAPTURE_TICKS, a comma-separated list of
// at most MAX_TICKS ticks (blanks around each allowed), and SORVANTE_CAPTURE_FOLDER, an
// existing folder. The first frame drawn at or after
// each tick is read back before it is shown and written to "<folder>/frame-<tick>.ppm" with
// the frame's own tick in a "# tick N" comment; "Frame capture: tick N for tick T\n" then goes
// to the debugger output, or a line on stderr says the picture cannot be written. Without the
// variables nothing is installed and playback is as ever.
class FrameCapture {
 public:
  // At most this many ticks are taken from the list.
  static constexpr std::size_t MAX_TICKS = 64;

  // Reads the variables; false when either is missing or empty, the list holds anything but
  // whole non-negative numbers that fit a tick, or more than MAX_TICKS of them, or the folder
  // is not there. When only one is set, or either cannot be taken, a line on stderr says why.
  bool configure_from_environment();
  // As above, from the texts themselves (the folder is looked for), saying nothing.
  bool configure(const char* ticks, const char* folder);
  // Why the last configure took nothing although a variable was set; empty otherwise.
  const std::string& problem() const { return m_problem; }
  // Hooks the capture into the player's frames; the capture must outlive playback.
  void install(PlayerC& player);

  // The ticks still waiting for a frame, ascending.
  const std::vector<int32_t>& pending() const { return m_ticks; }

 private:
  static void on_frame(void* user, GraphicsDeviceC& device, int32_t tick);
  void capture(GraphicsDeviceC& device, int32_t tick);
  bool write_picture(const std::string& path, int width, int height, int32_t tick);

  std::vector<int32_t> m_ticks;  // ascending; captured ones are removed from the front
  std::string m_folder;
  std::string m_problem;
  std::vector<uint8_t> m_pixels;  // the last frame read back, bottom row first
  std::vector<uint8_t> m_picture;  // its picture file, kept for the next capture
};
