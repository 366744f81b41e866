#include "player/frame_capture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/debug_sink.h"
#include "platform/x11_window.h"
#include "runtime/graphics_device.h"
#include "runtime/player.h"

namespace {

// Each side of a picture read back is bounded, so the buffer stays a sane size whatever
// the window claims.
constexpr int MAX_SIDE = 16384;

}  // namespace

bool FrameCapture::configure_from_environment() {
  return configure(std::getenv("SORVANTE_CAPTURE_TICKS"), std::getenv("SORVANTE_CAPTURE_FOLDER"));
}

bool FrameCapture::configure(const char* ticks, const char* folder) {
  m_ticks.clear();
  m_folder.clear();
  if (ticks == nullptr || folder == nullptr || *ticks == '\0' || *folder == '\0') return false;
  std::vector<int32_t> parsed;
  const char* at = ticks;
  for (;;) {
    if (*at < '0' || *at > '9') return false;  // no sign, no blank, no empty entry
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(at, &end, 10);
    if (errno != 0 || value > INT32_MAX || parsed.size() == MAX_TICKS) return false;
    parsed.push_back(static_cast<int32_t>(value));
    if (*end == '\0') break;
    if (*end != ',') return false;
    at = end + 1;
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
      platform::debug_printf("Frame capture: cannot write %s\n", path.c_str());
    }
  }
}

bool FrameCapture::write_picture(const std::string& path, int width, int height,
                                 int32_t tick) const {
  // Written under another name and renamed, so a reader never sees half a picture.
  const std::string partial = path + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fprintf(file, "P6\n# tick %d\n%d %d\n255\n", static_cast<int>(tick), width,
                         height) > 0;
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  // GL's rows run bottom up, a picture's top down.
  for (int y = height - 1; ok && y >= 0; --y) {
    ok = std::fwrite(m_pixels.data() + static_cast<std::size_t>(y) * row, 1, row, file) == row;
  }
  ok = std::fclose(file) == 0 && ok;
  if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(partial.c_str());
  return ok;
}
