#include "player/frame_capture.h"

#include <GL/gl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/system/debug_sink.h"
#include "platform/system/regular_file.h"
#include "platform/x11/x11_window.h"
#include "runtime/graphics_device.h"
#include "runtime/player.h"

namespace {

// Each side of a picture read back is bounded, so the buffer stays a sane size whatever
// the window claims.
constexpr int MAX_SIDE = 16384;

// A tick of the list: blanks around it allowed, as in "1000, 2000"; nothing else.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads every entry of the comma-separated list; false with the reason at the first that is
// not a tick.
bool read_ticks(const std::string& list, std::vector<int32_t>& ticks, std::string& problem) {
  const std::string variable = "SORVANTE_CAPTURE_TICKS \"" + list + "\": ";
  std::size_t start = 0;
  for (int entry = 1;; ++entry) {
    const std::size_t comma = list.find(',', start);
    const std::string text =
        trimmed(list.substr(start, comma == std::string::npos ? comma : comma - start));
    if (text.empty()) {
      problem = variable + "entry " + std::to_string(entry) + " is empty";
      return false;
    }
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (text.find_first_not_of("0123456789") != std::string::npos || errno != 0 ||
        value > INT32_MAX) {
      problem = variable + "\"" + text + "\" is not a tick (a whole number from 0 to 2147483647)";
      return false;
    }
    ticks.push_back(static_cast<int32_t>(value));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

bool FrameCapture::configure_from_environment() {
  const bool configured =
      configure(std::getenv("SORVANTE_CAPTURE_TICKS"), std::getenv("SORVANTE_CAPTURE_FOLDER"));
  // Said whatever SORVANTE_DEBUG holds: a test that asked for frames would otherwise find none
  // and never learn why.
  if (!m_problem.empty()) {
    std::fprintf(stderr, "Frame capture: %s; no frame is captured.\n", m_problem.c_str());
    std::fflush(stderr);
  }
  return configured;
}

bool FrameCapture::configure(const char* ticks, const char* folder) {
  m_ticks.clear();
  m_folder.clear();
  m_problem.clear();
  const bool have_ticks = ticks != nullptr && *ticks != '\0';
  const bool have_folder = folder != nullptr && *folder != '\0';
  if (!have_ticks || !have_folder) {
    if (have_ticks) m_problem = "SORVANTE_CAPTURE_TICKS is set but SORVANTE_CAPTURE_FOLDER is not";
    if (have_folder) m_problem = "SORVANTE_CAPTURE_FOLDER is set but SORVANTE_CAPTURE_TICKS is not";
    return false;
  }
  std::vector<int32_t> parsed;
  if (!read_ticks(ticks, parsed, m_problem)) return false;
  if (parsed.size() > MAX_TICKS) {
    m_problem = "SORVANTE_CAPTURE_TICKS holds " + std::to_string(parsed.size()) +
                " ticks, more than the " + std::to_string(MAX_TICKS) + " it may hold";
    return false;
  }
  // A folder that is not there would take every frame and write none of them.
  struct stat status;
  if (::stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
    m_problem = std::string("SORVANTE_CAPTURE_FOLDER \"") + folder + "\" is not a folder";
    return false;
  }
  std::sort(parsed.begin(), parsed.end());
  parsed.erase(std::unique(parsed.begin(), parsed.end()), parsed.end());
  m_ticks = std::move(parsed);
  m_folder = folder;
  return true;
}

void FrameCapture::install(PlayerC& player) { player.set_frame_hook(&FrameCapture::on_frame, this); }

void FrameCapture::on_frame(void* user, GraphicsDeviceC& device, int32_t tick) {
  auto* self = static_cast<FrameCapture*>(user);
  // Most frames: one comparison.
  if (self->m_ticks.empty() || tick < self->m_ticks.front()) return;
  self->capture(device, tick);
}

void FrameCapture::capture(GraphicsDeviceC& device, int32_t tick) {
  platform::X11Window* window = device.get_window();
  if (window == nullptr) return;
  const int width = window->width();
  const int height = window->height();
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return;
  m_pixels.resize(static_cast<std::size_t>(width) * height * 3);

  // The frame is finished but not yet swapped: it is all in the back buffer. The pack
  // settings and the read buffer are the effects' state too, so both are put back.
  GLint read_buffer = GL_BACK;
  glGetIntegerv(GL_READ_BUFFER, &read_buffer);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, m_pixels.data());
  glReadBuffer(static_cast<GLenum>(read_buffer));
  glPopClientAttrib();

  // One frame answers every tick it has reached, so ticks closer together than a frame
  // all get a picture.
  while (!m_ticks.empty() && tick >= m_ticks.front()) {
    const int32_t wanted = m_ticks.front();
    m_ticks.erase(m_ticks.begin());
    const std::string path = m_folder + "/frame-" + std::to_string(wanted) + ".ppm";
    if (write_picture(path, width, height, tick)) {
      platform::debug_printf("Frame capture: tick %d for tick %d\n", static_cast<int>(tick),
                             static_cast<int>(wanted));
    } else {
      std::fprintf(stderr, "Frame capture: cannot write %s\n", path.c_str());
      std::fflush(stderr);
    }
  }
}

bool FrameCapture::write_picture(const std::string& path, int width, int height,
                                 int32_t tick) {
  char header[64];
  const int length = std::snprintf(header, sizeof(header), "P6\n# tick %d\n%d %d\n255\n",
                                   static_cast<int>(tick), width, height);
  if (length <= 0 || length >= static_cast<int>(sizeof(header))) return false;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  m_picture.assign(header, header + length);
  // GL's rows run bottom up, a picture's top down.
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* first = m_pixels.data() + static_cast<std::size_t>(y) * row;
    m_picture.insert(m_picture.end(), first, first + row);
  }
  // Written whole under a name of its own and renamed, so a reader never sees half a picture.
  return platform::write_regular_file(path.c_str(), m_picture.data(), m_picture.size());
}
