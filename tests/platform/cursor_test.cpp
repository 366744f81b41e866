#include "platform/x11/cursor.h"

#include <gtest/gtest.h>

namespace {

TEST(Cursor, DisplayCountHidesBelowZero) {
  // The player's pattern: hide until the count is below 0, show until it is 0 again.
  ASSERT_FALSE(platform::cursor_hidden());
  const unsigned generation = platform::cursor_generation();
  EXPECT_EQ(platform::show_cursor(false), -1);
  EXPECT_TRUE(platform::cursor_hidden());
  EXPECT_NE(platform::cursor_generation(), generation);
  EXPECT_EQ(platform::show_cursor(false), -2);
  EXPECT_EQ(platform::show_cursor(true), -1);
  EXPECT_TRUE(platform::cursor_hidden());
  const unsigned hidden_generation = platform::cursor_generation();
  EXPECT_EQ(platform::show_cursor(true), 0);
  EXPECT_FALSE(platform::cursor_hidden());
  EXPECT_NE(platform::cursor_generation(), hidden_generation);
  // Showing more than hiding keeps it shown and does not flip the flag.
  const unsigned shown_generation = platform::cursor_generation();
  EXPECT_EQ(platform::show_cursor(true), 1);
  EXPECT_EQ(platform::cursor_generation(), shown_generation);
  EXPECT_EQ(platform::show_cursor(false), 0);
  EXPECT_FALSE(platform::cursor_hidden());
}

TEST(Cursor, CountIsClampedFarFromOverflow) {
  int count = 0;
  for (int i = 0; i < 1000010; ++i) count = platform::show_cursor(false);
  EXPECT_EQ(count, -1000000);
  for (int i = 0; i < 1000000; ++i) count = platform::show_cursor(true);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(platform::cursor_hidden());
}

}  // namespace
