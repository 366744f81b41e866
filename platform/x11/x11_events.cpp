/*
 * Turns X events on the shared display into WindowMessage values for device windows and delivers
 * them to their window procedures. peek_message first hands out WM_CHAR messages waiting in
 * pending. Then it pulls X events (only those of one window when a window is given), maps each to
 * its X11Window and translates it; events with no message or no known window are dropped. A key
 * press returns WM_KEYDOWN and queues its WM_CHAR, so the next peek yields the character.
 * post_message sends private messages as ClientMessage events, which translate decodes again.
 */
#include "platform/x11/x11_events.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <deque>
#include <mutex>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace platform {

namespace {

// Characters that a key press typed, waiting behind their WM_KEYDOWN as the original
// platform's message translation queues them.
std::mutex pending_mutex;
std::deque<WindowMessage> pending;  // guarded by pending_mutex

// Maps a keysym to the key codes of x11_events.h. Lower- and upper-case letters give the same
// code: XK_c and XK_C both give 'C'. Any other key gives 0.
std::uint32_t virtual_key(KeySym key) {
  switch (key) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Left: return VK_LEFT;
    case XK_Up: return VK_UP;
    case XK_Right: return VK_RIGHT;
    case XK_Down: return VK_DOWN;
    default: break;
  }
  if (key >= XK_0 && key <= XK_9) return static_cast<std::uint32_t>('0' + (key - XK_0));
  if (key >= XK_a && key <= XK_z) return static_cast<std::uint32_t>('A' + (key - XK_a));
  if (key >= XK_A && key <= XK_Z) return static_cast<std::uint32_t>('A' + (key - XK_A));
  return 0;
}

// Two 32-bit protocol words back into one 64-bit value.
std::uint32_t word(long value) { return static_cast<std::uint32_t>(static_cast<unsigned long>(value)); }

// Translates one X event; false when it carries no message.
bool translate(const X11Display& display, XEvent& event, X11Window& window, WindowMessage& out) {
  out = WindowMessage{};
  out.window = &window;
  switch (event.type) {
    case KeyPress:
    case KeyRelease: {
      char text[8] = {};
      KeySym key = NoSymbol;
      const int length = XLookupString(&event.xkey, text, sizeof text, &key, nullptr);
      out.message = event.type == KeyPress ? WM_KEYDOWN : WM_KEYUP;
      out.wparam = virtual_key(key);
      out.lparam = event.xkey.keycode;
      // Only a single typed byte becomes WM_CHAR; keys that type nothing or several bytes get
      // none.
      if (event.type == KeyPress && length == 1) {
        WindowMessage typed = out;
        typed.message = WM_CHAR;
        typed.wparam = static_cast<unsigned char>(text[0]);
        std::lock_guard<std::mutex> lock(pending_mutex);
        pending.push_back(typed);
      }
      return true;
    }
    case ConfigureNotify:
      // A ConfigureNotify yields WM_SIZE only when note_size returns true; otherwise the event is
      // dropped.
      if (!window.note_size(event.xconfigure.width, event.xconfigure.height)) return false;
      out.message = WM_SIZE;
      // Width and height keep 16 bits each: 640 x 480 gives 640 | 480 << 16 = 0x01E00280.
      out.lparam = static_cast<std::int64_t>((event.xconfigure.width & 0xFFFF) |
                                             ((event.xconfigure.height & 0xFFFF) << 16));
      return true;
    case Expose:
      // One WM_PAINT for a whole series of exposed rectangles.
      if (event.xexpose.count != 0) return false;
      out.message = WM_PAINT;
      return true;
    case ClientMessage:
      // Both recognised kinds carry 32-bit data, so events in other formats are dropped.
      if (event.xclient.format != 32) return false;
      if (event.xclient.message_type == display.wm_protocols() &&
          static_cast<unsigned long>(event.xclient.data.l[0]) == display.wm_delete_window()) {
        out.message = WM_CLOSE;
        return true;
      }
      if (event.xclient.message_type == display.private_message()) {
        out.message = word(event.xclient.data.l[0]);
        out.wparam = word(event.xclient.data.l[1]);
        // The 32-bit word is sign-extended back: an lparam of -1 posted as 0xFFFFFFFF reads as -1
        // again.
        out.lparam = static_cast<std::int32_t>(word(event.xclient.data.l[2]));
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Takes the oldest waiting message for window, or for any window when it is null. All other
// entries stay queued in order.
bool take_pending(WindowMessage& message, const X11Window* window) {
  std::lock_guard<std::mutex> lock(pending_mutex);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (window == nullptr || it->window == window) {
      message = *it;
      pending.erase(it);
      return true;
    }
  }
  return false;
}

Bool is_for_window(Display*, XEvent* event, XPointer id) {
  return event->xany.window == reinterpret_cast<::Window>(id) ? True : False;
}

}  // namespace

bool peek_message(WindowMessage& message, const X11Window* window) {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  X11Window::apply_cursor_to_all();
  if (take_pending(message, window)) return true;
  Display* x = display->handle();
  XEvent event;
  for (;;) {
    if (window != nullptr) {
      // XCheckIfEvent removes only the first event for that window and never blocks; events of
      // other windows stay queued for later calls.
      if (!XCheckIfEvent(x, &event, is_for_window, reinterpret_cast<XPointer>(window->id()))) {
        return false;
      }
    } else {
      // XPending counts queued events without waiting, so the XNextEvent below cannot block.
      if (XPending(x) == 0) return false;
      XNextEvent(x, &event);
    }
    // Events for windows X11Window does not know, or that carry no message, are dropped, and the
    // loop reads on.
    X11Window* target = X11Window::find(event.xany.window);
    if (target != nullptr && translate(*display, event, *target, message)) return true;
  }
}

std::intptr_t dispatch_message(const WindowMessage& message) {
  if (message.window == nullptr) return 0;
  // The window may have been destroyed since its message was taken.
  if (!X11Window::is_live(message.window)) return 0;
  X11Window& window = *message.window;
  if (window.procedure() == nullptr) return 0;
  return window.procedure()(window, message, window.user());
}

// Only the translated messages in pending are removed; X events still queued are not touched.
void discard_messages(const X11Window& window) {
  std::lock_guard<std::mutex> lock(pending_mutex);
  std::erase_if(pending, [&window](const WindowMessage& m) { return m.window == &window; });
}

bool post_message(const X11Window& window, std::uint32_t message, std::uint32_t wparam,
                  std::int32_t lparam) {
  X11Display* display = X11Display::get();
  if (display == nullptr) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window.id();
  event.xclient.message_type = display->private_message();
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(message);
  event.xclient.data.l[1] = static_cast<long>(wparam);
  // lparam goes through uint32 so that its low 32 bits fill the word: -1 becomes 0xFFFFFFFF, which
  // translate turns back into -1.
  event.xclient.data.l[2] = static_cast<long>(static_cast<std::uint32_t>(lparam));
  // No event mask: the event goes to the client that made the window, which is us.
  if (XSendEvent(display->handle(), window.id(), False, NoEventMask, &event) == 0) return false;
  // The server answers the sync after it has delivered the event, so on return the
  // message is in our queue, as a posted message would be.
  XSync(display->handle(), False);
  return true;
}

}  // namespace platform
