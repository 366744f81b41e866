#include "platform/gtk/gtk_owner.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <mutex>

namespace platform {

bool GtkOwner::start() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return;
    // Before GTK starts, or a locale with a decimal comma changes what "%.2f" prints.
    gtk_disable_setlocale();
    started = gtk_init_check(nullptr, nullptr) != FALSE;
  });
  return started;
}

GtkOwner::GtkOwner() {
  if (!start()) return;
  // Holding the default context makes g_main_context_invoke from other threads queue
  // their work for us instead of running GTK on their own thread.
  owns_ = g_main_context_acquire(nullptr) != FALSE;
}

GtkOwner::~GtkOwner() {
  if (owns_) g_main_context_release(nullptr);
}

void GtkOwner::pump(bool wait) {
  if (!start()) return;
  if (wait) {
    g_main_context_iteration(nullptr, TRUE);
  }
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace platform
