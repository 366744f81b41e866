#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace platform {

// Thread message numbers as the original platform numbers them.
constexpr std::uint32_t WM_QUIT = 0x0012;

// One posted thread message.
struct ThreadMessage {
  std::uint32_t message = 0;
  std::uint64_t wparam = 0;
  std::int64_t lparam = 0;
};

// The message queue of one thread. It is made before its thread starts, so that nothing
// posted between the start and the thread's first look is lost. Any thread may post; only
// the owning thread takes messages out.
class ThreadQueue {
 public:
  ThreadQueue() = default;
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  void post(std::uint32_t message, std::uint64_t wparam, std::int64_t lparam);
  // Posts WM_QUIT with the exit code as wparam.
  void post_quit(int exit_code);
  // Takes the oldest message; waits up to `timeout_ms` (0: not at all, -1: for ever) for one
  // to arrive. False when none came.
  bool get(ThreadMessage& message, int timeout_ms);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<ThreadMessage> messages_;
};

}  // namespace platform
