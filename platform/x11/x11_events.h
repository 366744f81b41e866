#pragma once

#include <cstdint>

namespace platform {

class X11Window;

// Message numbers as the window procedures of the player know them.
constexpr std::uint32_t WM_NULL = 0x0000;
constexpr std::uint32_t WM_SIZE = 0x0005;     // lparam: client width | client height << 16
constexpr std::uint32_t WM_PAINT = 0x000F;
constexpr std::uint32_t WM_CLOSE = 0x0010;    // the window manager's close (WM_DELETE_WINDOW)
constexpr std::uint32_t WM_KEYDOWN = 0x0100;  // wparam: virtual key (VK_*), 0 for other keys
constexpr std::uint32_t WM_KEYUP = 0x0101;
constexpr std::uint32_t WM_CHAR = 0x0102;     // wparam: the character's byte; follows its WM_KEYDOWN
constexpr std::uint32_t WM_USER = 0x0400;     // private messages are numbered from here

// Virtual key codes of the keys the player and its dialogs react to.
constexpr std::uint32_t VK_BACK = 0x08;
constexpr std::uint32_t VK_TAB = 0x09;
constexpr std::uint32_t VK_RETURN = 0x0D;
constexpr std::uint32_t VK_ESCAPE = 0x1B;
constexpr std::uint32_t VK_SPACE = 0x20;
constexpr std::uint32_t VK_LEFT = 0x25;
constexpr std::uint32_t VK_UP = 0x26;
constexpr std::uint32_t VK_RIGHT = 0x27;
constexpr std::uint32_t VK_DOWN = 0x28;
// Digits and letters use their upper-case ASCII codes ('0'..'9', 'A'..'Z').

// One translated window message.
struct WindowMessage {
  X11Window* window = nullptr;  // the window it is for; valid while that window lives
  std::uint32_t message = WM_NULL;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
};

// Removes the next message for `window` (any device window when null) and translates it
// (a key press yields WM_KEYDOWN, then WM_CHAR when the key types a character). Never
// blocks; false when nothing is waiting. X events that carry no message are dropped.
bool peek_message(WindowMessage& message, const X11Window* window);

// Calls the procedure of the message's window and returns its result; 0 when the window
// has gone or has no procedure.
std::intptr_t dispatch_message(const WindowMessage& message);

// Queues a private message (WM_USER and above, e.g. the device's quit 0x806E) for the
// window as a ClientMessage the window sends to itself. It is waiting in the queue when
// the call returns. wparam and lparam keep their low 32 bits each (the X protocol's word).
bool post_message(const X11Window& window, std::uint32_t message, std::uint32_t wparam,
                  std::int32_t lparam);

// Drops the window's translated messages that are still waiting (called as it is destroyed).
void discard_messages(const X11Window& window);

}  // namespace platform
