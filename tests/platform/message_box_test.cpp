/*
 * Checks the message box's paths that show no dialog. With SORVANTE_UNATTENDED set (to "window" or
 * to "1") it writes "title: text" and a newline to standard error and returns the answer the table
 * pairs with each button set: ok for ok and ok_cancel, yes for yes_no and yes_no_cancel. A null
 * title or text prints as an empty string. In a child process with neither that variable nor
 * DISPLAY, the box also answers yes and writes the same line.
 */
#include "platform/gtk/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using platform::MessageBoxButtons;
using platform::MessageBoxIcon;
using platform::MessageBoxResult;

struct UnattendedCase {
  MessageBoxButtons buttons;
  MessageBoxResult answer;
};

class UnattendedMessageBox : public ::testing::TestWithParam<UnattendedCase> {
 protected:
  // Overwrites whatever an earlier test left in the variable. The suite's value differs from the
  // "1" the null-text test sets, and both are expected to make the box unattended.
  void SetUp() override { ::setenv("SORVANTE_UNATTENDED", "window", 1); }
};

TEST_P(UnattendedMessageBox, PrintsTitleAndTextAndTakesTheDefaultButton) {
  ::testing::internal::CaptureStderr();
  const MessageBoxResult answer =
      platform::message_box("Fatal Error", "loading demo failed.", MessageBoxIcon::warning,
                            GetParam().buttons);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed, "Fatal Error: loading demo failed.\n");
  EXPECT_EQ(answer, GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, UnattendedMessageBox,
    ::testing::Values(UnattendedCase{MessageBoxButtons::ok, MessageBoxResult::ok},
                      UnattendedCase{MessageBoxButtons::ok_cancel, MessageBoxResult::ok},
                      UnattendedCase{MessageBoxButtons::yes_no, MessageBoxResult::yes},
                      UnattendedCase{MessageBoxButtons::yes_no_cancel, MessageBoxResult::yes}));

TEST(MessageBox, NullTextsPrintEmpty) {
  ::setenv("SORVANTE_UNATTENDED", "1", 1);
  ::testing::internal::CaptureStderr();
  platform::message_box(nullptr, nullptr, MessageBoxIcon::none);
  // Each null prints as nothing, leaving only the separator and the newline.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), ": \n");
}

// EXPECT_EXIT runs the block in a forked child, so unsetting DISPLAY there leaves this process as
// it was. Exit code 0 means the answer was yes, and the pattern escapes the final full stop.
TEST(MessageBox, WithoutADisplayOnlyStderrAnswers) {
  // In a child, so that GTK is never started in this process.
  EXPECT_EXIT(
      {
        ::unsetenv("SORVANTE_UNATTENDED");
        ::unsetenv("DISPLAY");
        const MessageBoxResult answer = platform::message_box(
            "Load Error", "Cannot open file for input.", MessageBoxIcon::error,
            MessageBoxButtons::yes_no);
        std::exit(answer == MessageBoxResult::yes ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "Load Error: Cannot open file for input\\.");
}

}  // namespace
