#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/gtk/gtk_owner.h"
#include "platform/gtk/message_box.h"
#include "x11_test_fixture.h"
#include "tests/platform/display_required.h"

namespace {

using platform::GtkOwner;
using platform::MessageBoxButtons;
using platform::MessageBoxIcon;
using platform::MessageBoxResult;

class GtkMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(x11_test::have_display())) GTEST_SKIP() << "no X server";
    ::unsetenv("SORVANTE_UNATTENDED");  // these boxes are real dialogs
    ASSERT_TRUE(GtkOwner::start());
  }
};

TEST_F(GtkMessageBoxTest, BoxFromAnotherThreadRunsOnTheOwnerWhileTheCallerWaits) {
  GtkOwner owner;
  ASSERT_TRUE(owner.owns());
  std::atomic<bool> done{false};
  MessageBoxResult result = MessageBoxResult::ok;
  std::thread worker([&] {
    result = platform::message_box("Threaded Box", "asked from a worker",
                                   MessageBoxIcon::information, MessageBoxButtons::ok_cancel);
    done = true;
  });
  // Until the owner pumps, the box is not shown and the worker keeps waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);
  EXPECT_EQ(x11_test::find_window_by_name("Threaded Box"), 0u);

  // The owner runs the box inside its pump (and stays there until it is answered);
  // another client closes it by its frame, as a window manager would.
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    unsigned long dialog = 0;
    x11_test::run_until(
        [&] { return (dialog = x11_test::find_window_by_name("Threaded Box")) != 0; }, [] {}, 10000);
    if (dialog != 0) closed = x11_test::send_close(dialog);
  });
  ASSERT_TRUE(x11_test::run_until([&] { return done.load(); }, [] { GtkOwner::pump(false); },
                                  15000));
  closer.join();
  EXPECT_TRUE(closed);
  worker.join();
  EXPECT_EQ(result, MessageBoxResult::cancel);
}

TEST_F(GtkMessageBoxTest, OwnerAsksDirectly) {
  GtkOwner owner;
  ASSERT_TRUE(owner.owns());
  // The owner's own box blocks it in the dialog; another client closes the dialog.
  std::thread closer([] {
    unsigned long dialog = 0;
    x11_test::run_until([&] { return (dialog = x11_test::find_window_by_name("Owner Box")) != 0; },
                        [] {}, 10000);
    if (dialog != 0) x11_test::send_close(dialog);
  });
  const MessageBoxResult result = platform::message_box(
      "Owner Box", "asked by the owner", MessageBoxIcon::question, MessageBoxButtons::yes_no);
  closer.join();
  EXPECT_EQ(result, MessageBoxResult::no);
}

TEST_F(GtkMessageBoxTest, SecondOwnerIsRefusedWhileTheFirstHolds) {
  GtkOwner first;
  ASSERT_TRUE(first.owns());
  bool second_owns = true;
  std::thread other([&] {
    GtkOwner second;
    second_owns = second.owns();
  });
  other.join();
  EXPECT_FALSE(second_owns);
}

}  // namespace
