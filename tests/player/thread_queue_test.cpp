/*
 * Checks the message queue a thread reads from. Messages posted before any consumer exists wait in
 * order, a quit message carries its exit code in wparam, and get waits at most the given time,
 * where -1 means until a message comes.
 */
#include "platform/system/thread_queue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ThreadQueue, MessagesPostedBeforeTheThreadStartsAreKeptInOrder) {
  platform::ThreadQueue queue;
  // The wparams 0, 20 through 80 let the order be checked, and the quit posted after them must
  // come last.
  for (int i = 0; i < 5; ++i) queue.post(0x401, static_cast<uint64_t>(i * 20), 0);
  queue.post_quit(7);
  std::vector<uint64_t> seen;
  int exit_code = -1;
  std::thread consumer([&] {
    platform::ThreadMessage message;
    while (queue.get(message, -1)) {
      if (message.message == platform::WM_QUIT) {
        exit_code = static_cast<int>(message.wparam);
        return;
      }
      seen.push_back(message.wparam);
    }
  });
  consumer.join();
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 20, 40, 60, 80}));
  EXPECT_EQ(exit_code, 7);
}

TEST(ThreadQueue, GetWaitsOnlyAsLongAsAsked) {
  platform::ThreadQueue queue;
  platform::ThreadMessage message;
  // A wait of 0 or 20 on an empty queue returns false. The -1 wait below returns only once the
  // poster thread has posted.
  EXPECT_FALSE(queue.get(message, 0));
  EXPECT_FALSE(queue.get(message, 20));
  std::thread poster([&] { queue.post(0x401, 42, -1); });
  ASSERT_TRUE(queue.get(message, -1));
  poster.join();
  EXPECT_EQ(message.message, 0x401u);
  EXPECT_EQ(message.wparam, 42u);
  EXPECT_EQ(message.lparam, -1);
}

}  // namespace
