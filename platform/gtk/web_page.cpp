/*
 * Hands an address to the desktop's default handler, trying GIO's default-URI launch first and
 * spawning xdg-open only when that fails. Errors from either step go to the debug sink and are
 * freed before the next step reuses the same GError pointer.
 */
#include "platform/gtk/web_page.h"

#include <gio/gio.h>

#include "platform/system/debug_sink.h"

namespace platform {

bool open_web_page(const char* address) {
  if (address == nullptr || address[0] == '\0') return false;
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(address, nullptr, &error)) return true;
  if (error != nullptr) {
    debug_printf("open_web_page: %s\n", error->message);
    // Cleared so that error is null again, because g_spawn_async needs an unset GError to report
    // into.
    g_clear_error(&error);
  }
  // An argument vector: nothing in the address is ever read as a command.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(address), nullptr};
  const gboolean started = g_spawn_async(nullptr, argv, nullptr,
                                         static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                                                  G_SPAWN_STDOUT_TO_DEV_NULL |
                                                                  G_SPAWN_STDERR_TO_DEV_NULL),
                                         nullptr, nullptr, nullptr, &error);
  if (!started && error != nullptr) {
    debug_printf("open_web_page: %s\n", error->message);
    g_clear_error(&error);
  }
  return started != FALSE;
}

}  // namespace platform
