/*
 * Lists, reads and switches the primary output's display mode through XRandR 1.2, and puts the
 * original desktop back. Each call looks the output up afresh into a PrimaryOutput, which frees
 * the server records when it leaves scope. A switch made while no earlier one is pending records
 * the desktop in saved and, once per process, opens a second connection and installs fatal-signal
 * handlers and an exit hook; mode_changed marks that saved must be replayed. restore_display_mode
 * replays it on the main connection under modes_mutex, the signal handler on the rescue
 * connection, both through put_back.
 */
#include "platform/x11/display_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_error_trap.h"

namespace platform {

namespace {

// The primary output with the server's records for it; frees them when it goes.
struct PrimaryOutput {
  XRRScreenResources* resources = nullptr;
  XRROutputInfo* output_info = nullptr;
  XRRCrtcInfo* crtc_info = nullptr;
  RROutput output = 0;

  PrimaryOutput() = default;
  PrimaryOutput(const PrimaryOutput&) = delete;
  PrimaryOutput& operator=(const PrimaryOutput&) = delete;
  // Each record is freed only if it was obtained, so a lookup that fails halfway leaves nothing
  // behind.
  ~PrimaryOutput() {
    if (crtc_info != nullptr) XRRFreeCrtcInfo(crtc_info);
    if (output_info != nullptr) XRRFreeOutputInfo(output_info);
    if (resources != nullptr) XRRFreeScreenResources(resources);
  }
};

bool has_randr_1_2(const X11Display& display) {
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // Example: version 1.1 is refused, 1.6 and 2.0 pass.
  if (!XRRQueryExtension(display.handle(), &event_base, &error_base)) return false;
  if (!XRRQueryVersion(display.handle(), &major, &minor)) return false;
  return major > 1 || (major == 1 && minor >= 2);
}

// Finds the primary output, or the first connected output that shows something.
bool find_primary(const X11Display& display, PrimaryOutput& primary) {
  Display* x = display.handle();
  // The trap spans every request of the lookup, so an X error from any of them shows in
  // trap.failed().
  X11ErrorTrap trap(display);
  if (!has_randr_1_2(display)) return false;
  primary.resources = XRRGetScreenResourcesCurrent(x, display.root());
  if (trap.failed() || primary.resources == nullptr) return false;
  const RROutput preferred = XRRGetOutputPrimary(x, display.root());
  // Pass 0 considers only the output the server names as primary; pass 1 runs only when that gave
  // nothing usable and takes the first connected output with a CRTC, that is, one that shows
  // something.
  for (int pass = 0; pass < 2 && primary.output_info == nullptr; ++pass) {
    for (int i = 0; i < primary.resources->noutput; ++i) {
      const RROutput output = primary.resources->outputs[i];
      if (pass == 0 && output != preferred) continue;
      XRROutputInfo* info = XRRGetOutputInfo(x, primary.resources, output);
      if (info != nullptr && info->connection == RR_Connected && info->crtc != 0) {
        primary.output_info = info;
        primary.output = output;
        break;
      }
      // Rejected records are freed at once; the accepted one is owned by primary.
      if (info != nullptr) XRRFreeOutputInfo(info);
    }
  }
  if (primary.output_info == nullptr) return false;
  primary.crtc_info = XRRGetCrtcInfo(x, primary.resources, primary.output_info->crtc);
  return !trap.failed() && primary.crtc_info != nullptr;
}

const XRRModeInfo* find_mode_info(const XRRScreenResources& resources, RRMode id) {
  for (int i = 0; i < resources.nmode; ++i) {
    if (resources.modes[i].id == id) return &resources.modes[i];
  }
  return nullptr;
}

// Example: dot clock 148,500,000 Hz, hTotal 2200, vTotal 1125 gives 148,500,000 / 2,475,000 = 60
// Hz; interlacing halves the lines per frame and so doubles the rate.
int refresh_rate(const XRRModeInfo& mode) {
  // Xvfb's modes carry no timing: every total is 0, so never divide without checking.
  double lines = static_cast<double>(mode.vTotal);
  if (mode.modeFlags & RR_DoubleScan) lines *= 2.0;
  if (mode.modeFlags & RR_Interlace) lines /= 2.0;
  const double pixels_per_frame = static_cast<double>(mode.hTotal) * lines;
  if (pixels_per_frame <= 0.0 || mode.dotClock == 0) return 0;
  return static_cast<int>(std::lround(static_cast<double>(mode.dotClock) / pixels_per_frame));
}

// The desktop as it was before the first switch. Kept in plain fields so that the
// fatal-signal handler can use it without allocating.
constexpr int kMaxOutputs = 16;
// Holds the CRTC's configuration and the screen size taken by the first switch, plus whether a
// switch enlarged the screen.
struct SavedDesktop {
  RRCrtc crtc = 0;
  RRMode mode = 0;
  int x = 0;
  int y = 0;
  Rotation rotation = RR_Rotate_0;
  RROutput outputs[kMaxOutputs] = {};
  int output_count = 0;
  int screen_width = 0;
  int screen_height = 0;
  int screen_width_mm = 0;
  int screen_height_mm = 0;
  bool screen_grown = false;
};

std::mutex modes_mutex;
SavedDesktop saved;                       // guarded by modes_mutex; read by the signal handler
// Atomic so the signal handler can test and clear it in one step.
std::atomic<bool> mode_changed{false};
// A connection of its own for the fatal-signal handler: the signal may strike while the
// main connection's lock is held, and this one is never used for anything else.
Display* rescue_display = nullptr;
// Fetched when the rescue connection opens, so the handler sends requests without any query.
XRRScreenResources* rescue_resources = nullptr;
bool handlers_installed = false;

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL, SIGABRT};
// Indexed like kFatalSignals: entry i holds the action replaced for kFatalSignals[i].
struct sigaction previous_actions[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// Puts the saved desktop back on `display` with `resources`; only Xlib requests, no heap.
void put_back(Display* display, XRRScreenResources* resources, Window root) {
  XRRSetCrtcConfig(display, resources, saved.crtc, CurrentTime, saved.x, saved.y, saved.mode,
                   saved.rotation, saved.outputs, saved.output_count);
  if (saved.screen_grown) {
    XRRSetScreenSize(display, root, saved.screen_width, saved.screen_height, saved.screen_width_mm,
                     saved.screen_height_mm);
  }
  XSync(display, False);
}

// The exchange lets only the first signal restore the desktop; a later restore_display_mode then
// finds nothing pending.
void on_fatal_signal(int signal_number) {
  // Best effort: Xlib is not async-signal-safe, but the rescue connection is idle, its
  // extension data was set up beforehand, and the requests need no allocation.
  if (mode_changed.exchange(false) && rescue_display != nullptr && rescue_resources != nullptr) {
    put_back(rescue_display, rescue_resources, DefaultRootWindow(rescue_display));
  }
  for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    // Putting back this signal's previous action means the raise below goes on to it instead of
    // re-entering this handler.
    if (kFatalSignals[i] == signal_number) sigaction(signal_number, &previous_actions[i], nullptr);
  }
  raise(signal_number);  // the previous handler (or the default action) takes it from here
}

void at_exit() { restore_display_mode(); }

// Opens the rescue connection and installs the handlers, once.
void prepare_rescue() {
  if (handlers_installed) return;
  handlers_installed = true;
  // When the rescue connection cannot be opened, the handlers are still installed and only pass
  // each signal on.
  rescue_display = XOpenDisplay(nullptr);
  if (rescue_display != nullptr) {
    int event_base = 0;
    int error_base = 0;
    if (XRRQueryExtension(rescue_display, &event_base, &error_base)) {
      rescue_resources = XRRGetScreenResourcesCurrent(rescue_display, DefaultRootWindow(rescue_display));
    }
  }
  for (std::size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    // Without SA_NODEFER the signal stays blocked while the handler runs, so its own raise is
    // delivered on return, to the action restored by then.
    action.sa_flags = 0;
    sigaction(kFatalSignals[i], &action, &previous_actions[i]);
  }
  std::atexit(at_exit);
}

}  // namespace

// Each call queries the server again; a mode id missing from the screen resources is skipped, and
// the stable sort keeps the server's order among equal modes.
std::vector<DisplayMode> list_display_modes() {
  std::vector<DisplayMode> modes;
  X11Display* display = X11Display::get();
  PrimaryOutput primary;
  if (display == nullptr || !find_primary(*display, primary)) return modes;
  for (int i = 0; i < primary.output_info->nmode; ++i) {
    const XRRModeInfo* info = find_mode_info(*primary.resources, primary.output_info->modes[i]);
    if (info == nullptr) continue;
    DisplayMode mode;
    mode.width = static_cast<int>(info->width);
    mode.height = static_cast<int>(info->height);
    mode.bits_per_pixel = display->desktop_bits_per_pixel();
    mode.refresh_rate = refresh_rate(*info);
    mode.id = info->id;
    modes.push_back(mode);
  }
  std::stable_sort(modes.begin(), modes.end(), [](const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    return a.refresh_rate < b.refresh_rate;
  });
  return modes;
}

bool current_display_mode(DisplayMode& mode) {
  X11Display* display = X11Display::get();
  PrimaryOutput primary;
  if (display == nullptr || !find_primary(*display, primary)) return false;
  // Reset first, so refresh_rate stays 0 when the server has no record for the current mode.
  mode = DisplayMode{};
  mode.width = static_cast<int>(primary.crtc_info->width);
  mode.height = static_cast<int>(primary.crtc_info->height);
  mode.bits_per_pixel = display->desktop_bits_per_pixel();
  mode.id = primary.crtc_info->mode;
  if (const XRRModeInfo* info = find_mode_info(*primary.resources, primary.crtc_info->mode)) {
    mode.refresh_rate = refresh_rate(*info);
  }
  return true;
}

bool change_display_mode(const DisplayMode& mode) {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  // Held across the lookup, saving and switching, so a concurrent switch or restore cannot
  // interleave with saved.
  std::lock_guard<std::mutex> lock(modes_mutex);
  PrimaryOutput primary;
  if (!find_primary(*display, primary)) return false;
  if (find_mode_info(*primary.resources, mode.id) == nullptr) return false;
  Display* x = display->handle();
  const Window root = display->root();

  // The desktop is recorded only while no switch is pending, so successive switches keep the first
  // desktop to restore.
  if (!mode_changed.load()) {
    saved = SavedDesktop{};
    saved.crtc = primary.output_info->crtc;
    saved.mode = primary.crtc_info->mode;
    saved.x = primary.crtc_info->x;
    saved.y = primary.crtc_info->y;
    saved.rotation = primary.crtc_info->rotation;
    // Outputs beyond kMaxOutputs are not kept and are not put back.
    saved.output_count = std::min(primary.crtc_info->noutput, kMaxOutputs);
    for (int i = 0; i < saved.output_count; ++i) saved.outputs[i] = primary.crtc_info->outputs[i];
    saved.screen_width = DisplayWidth(x, display->screen());
    saved.screen_height = DisplayHeight(x, display->screen());
    saved.screen_width_mm = DisplayWidthMM(x, display->screen());
    saved.screen_height_mm = DisplayHeightMM(x, display->screen());
    prepare_rescue();
  }

  X11ErrorTrap trap(*display);
  // A mode larger than the screen needs a larger screen first, or the CRTC is refused.
  const int screen_width = DisplayWidth(x, display->screen());
  const int screen_height = DisplayHeight(x, display->screen());
  // Example: on a 1920×1080 screen a 1600×1200 mode grows it to 1920×1200, and 508 mm of height
  // scales to 508 × 1200 / 1080 = 564 mm.
  if (mode.width > screen_width || mode.height > screen_height) {
    const int width = std::max(mode.width, screen_width);
    const int height = std::max(mode.height, screen_height);
    const int width_mm = screen_width > 0 ? DisplayWidthMM(x, display->screen()) * width / screen_width : 0;
    const int height_mm = screen_height > 0 ? DisplayHeightMM(x, display->screen()) * height / screen_height : 0;
    XRRSetScreenSize(x, root, width, height, width_mm, height_mm);
    // Stays set until the next first switch resets saved, so restoring also shrinks the screen
    // back.
    saved.screen_grown = true;
  }
  // The CRTC is placed at the origin and keeps its rotation and outputs; only the mode changes.
  const Status status =
      XRRSetCrtcConfig(x, primary.resources, primary.output_info->crtc, CurrentTime, 0, 0, mode.id,
                       primary.crtc_info->rotation, primary.crtc_info->outputs,
                       primary.crtc_info->noutput);
  const bool ok = status == RRSetConfigSuccess && !trap.failed();
  // Even a refused switch may have grown the screen: remember that it needs restoring.
  if (ok || saved.screen_grown) mode_changed.store(true);
  return ok;
}

bool restore_display_mode() {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  std::lock_guard<std::mutex> lock(modes_mutex);
  // With nothing pending there is nothing to undo, which counts as success.
  if (!mode_changed.load()) return true;
  PrimaryOutput primary;
  if (!find_primary(*display, primary)) return false;
  X11ErrorTrap trap(*display);
  // Uses resources fetched just now on the main connection, not the rescue connection's.
  put_back(display->handle(), primary.resources, display->root());
  const bool ok = !trap.failed();
  // On failure the flag stays set, so a later call or the exit hook tries again.
  if (ok) mode_changed.store(false);
  return ok;
}

bool display_mode_changed() { return mode_changed.load(); }

}  // namespace platform
