/*
 * Runs a loading window on a thread of its own and feeds it progress percentages through a message
 * queue. start_loading_thread blocks until the window is open. on_load_progress counts its calls,
 * turns the count into a percent and posts it. stop_loading_thread posts a quit and joins the
 * thread.
 */
#include "player/loading_thread.h"

#include <future>
#include <thread>

#include "platform/system/debug_sink.h"
#include "platform/gtk/loading_window.h"
#include "platform/system/resources.h"
#include "platform/system/thread_queue.h"
#include "player/build_settings.h"

namespace {

// Made before the thread starts, so no message posted to it can be lost.
platform::ThreadQueue g_loading_queue;
std::thread g_loading_thread;
int g_progress_calls = 0;

int progress_thread_main(std::promise<void>* started) {
  platform::LoadingWindow window;
  std::size_t picture_size = 0;
  const void* picture = platform::find_resource("BITMAP", "205", &picture_size);
  window.open(SORVANTE_WELCOME_TEXT, picture, picture_size);
  started->set_value();
  for (;;) {
    platform::ThreadMessage message;
    // Short waits keep the window drawn and let boxes of the main thread run here.
    if (!g_loading_queue.get(message, 10)) {
      window.pump();
      continue;
    }
    if (message.message == platform::WM_QUIT) return static_cast<int>(message.wparam);
    if (message.message == WM_LOADING_PROGRESS) {
      window.set_progress(static_cast<int>(message.wparam));
    }
  }
}

}  // namespace

void start_loading_thread() {
  // A second start while the thread runs returns at once, without opening a second window.
  if (g_loading_thread.joinable()) return;
  std::promise<void> started;
  std::future<void> ready = started.get_future();
  // started lives on this stack; capturing it by reference holds because the thread uses it only
  // up to set_value, and ready.wait() does not return before that.
  g_loading_thread = std::thread([&started] { progress_thread_main(&started); });
  ready.wait();
}

void stop_loading_thread() {
  if (!g_loading_thread.joinable()) return;
  g_loading_queue.post_quit(0);
  g_loading_thread.join();
}

int progress_percent(int calls) {
  // The count is scaled against EXPECTED_PROGRESS_CALLS and truncated, so half the expected calls
  // give 50 and calls beyond it give more than 100.
  return static_cast<int>(static_cast<double>(calls) * 100.0 / EXPECTED_PROGRESS_CALLS);
}

void on_load_progress(float) {
  ++g_progress_calls;
  const int percent = progress_percent(g_progress_calls);
  platform::debug_printf("Loading progress %d\n", percent);
  g_loading_queue.post(WM_LOADING_PROGRESS, static_cast<std::uint64_t>(percent), 0);
}
