#include "platform/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace platform {

namespace {

// Whether something accepts a connection on the local socket: the abstract one Linux servers
// offer, or the one in the file system.
bool accepts_on(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t offset = abstract ? 1 : 0;
  if (path.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is counted by its length, a path by its terminating zero too.
  const size_t name_length = offset + path.size() + (abstract ? 0 : 1);
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name_length);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool accepted = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return accepted;
}

// Whether a server may be behind the display name: false for no name, and for a local display
// ("[unix]:N[.S]") whose socket nobody listens on. A remote one cannot be told cheaply: true.
bool server_may_be_there(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string display(name);
  const size_t colon = display.rfind(':');
  if (colon == std::string::npos) return false;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return true;
  const std::string rest = display.substr(colon + 1);
  const std::string number = rest.substr(0, rest.find('.'));
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string path = "/tmp/.X11-unix/X" + number;
  return accepts_on(path, true) || accepts_on(path, false);
}

}  // namespace

bool connect_with_patience(const char* display_name, std::chrono::milliseconds patience,
                           const std::function<bool()>& connect, std::atomic<int>* attempts) {
  if (display_name == nullptr) display_name = std::getenv("DISPLAY");
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::chrono::milliseconds pause(20);
  for (;;) {
    if (attempts != nullptr) ++*attempts;
    if (connect()) return true;
    if (std::chrono::steady_clock::now() >= deadline || !server_may_be_there(display_name)) {
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(500));
  }
}

X11Display* X11Display::get() {
  // A function-local static opens the connection once, even when two threads ask at once.
  static X11Display* const instance = []() -> X11Display* {
    XInitThreads();  // before any other Xlib call: the loading thread may report errors meanwhile
    Display* display = nullptr;
    connect_with_patience(nullptr, kXConnectPatience, [&display] {
      display = XOpenDisplay(nullptr);
      return display != nullptr;
    });
    if (display == nullptr) return nullptr;
    return new X11Display(display);  // lives until the process ends, as the server connection
  }();
  return instance;
}

X11Display::X11Display(_XDisplay* display)
    : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, DefaultScreen(display))) {
  wm_protocols_ = XInternAtom(display, "WM_PROTOCOLS", False);
  wm_delete_window_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
  private_message_ = XInternAtom(display, "_SORVANTE_WINDOW_MESSAGE", False);
  net_wm_name_ = XInternAtom(display, "_NET_WM_NAME", False);
  utf8_string_ = XInternAtom(display, "UTF8_STRING", False);

  desktop_depth_ = DefaultDepth(display, screen_);
  desktop_bits_per_pixel_ = desktop_depth_;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  for (int i = 0; formats != nullptr && i < count; ++i) {
    if (formats[i].depth == desktop_depth_) desktop_bits_per_pixel_ = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
}

int desktop_bits_per_pixel() {
  X11Display* display = X11Display::get();
  return display != nullptr ? display->desktop_bits_per_pixel() : 32;
}

}  // namespace platform
