#pragma once

namespace platform {

enum class MessageBoxIcon { none, information, warning, error, question };

// The buttons, left to right; the first is the default.
enum class MessageBoxButtons { ok, ok_cancel, yes_no, yes_no_cancel };

// The button that closed the box, numbered as the original platform numbers them.
enum class MessageBoxResult { ok = 1, cancel = 2, yes = 6, no = 7 };

// Shows a modal message box and waits for the answer. The text always goes to stderr as
// "<title>: <text>" too. When SORVANTE_UNATTENDED is set, or there is no display, nothing
// is shown and the default (first) button is the answer. May be called from any thread:
// while another thread owns GTK (GtkOwner), the box runs on that thread and this call waits.
MessageBoxResult message_box(const char* title, const char* text, MessageBoxIcon icon,
                             MessageBoxButtons buttons = MessageBoxButtons::ok);

}  // namespace platform
