/*
 * A mutex-guarded deque with a condition variable: post appends under the lock and wakes one
 * waiter once it is released, and get waits on the queue being non-empty, so a message posted
 * before the wait is found.
 */
#include "platform/system/thread_queue.h"

#include <chrono>

namespace platform {

void ThreadQueue::post(std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({message, wparam, lparam});
  }
  posted_.notify_one();
}

void ThreadQueue::post_quit(int exit_code) {
  // The exit code is sign-extended: -1 becomes an all-ones wparam.
  post(WM_QUIT, static_cast<std::uint64_t>(static_cast<std::int64_t>(exit_code)), 0);
}

bool ThreadQueue::get(ThreadMessage& message, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto ready = [this] { return !messages_.empty(); };
  if (timeout_ms < 0) {
    posted_.wait(lock, ready);
  } else if (!posted_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
    return false;
  }
  message = messages_.front();
  messages_.pop_front();
  return true;
}

}  // namespace platform
