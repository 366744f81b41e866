#include "platform/x11/cursor.h"

#include <atomic>
#include <mutex>

namespace platform {

namespace {
std::mutex cursor_mutex;
int display_count = 0;                    // guarded by cursor_mutex
std::atomic<unsigned> generation{0};
std::atomic<bool> hidden{false};
}  // namespace

int show_cursor(bool show) {
  std::lock_guard<std::mutex> lock(cursor_mutex);
  // Clamped well away from overflow; callers loop at most about a hundred times.
  if (show && display_count < 1000000) ++display_count;
  if (!show && display_count > -1000000) --display_count;
  const bool now_hidden = display_count < 0;
  if (now_hidden != hidden.load()) {
    hidden.store(now_hidden);
    generation.fetch_add(1);
  }
  return display_count;
}

bool cursor_hidden() { return hidden.load(); }

unsigned cursor_generation() { return generation.load(); }

}  // namespace platform
