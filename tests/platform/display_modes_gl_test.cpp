#include "platform/x11/display_modes.h"

#include <gtest/gtest.h>

#include "platform/x11/x11_display.h"
#include "tests/platform/display_required.h"

namespace {

class DisplayModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  }
};

TEST_F(DisplayModesTest, ListIsSortedAndCarriesTheDesktopDepth) {
  const auto modes = platform::list_display_modes();
  ASSERT_FALSE(modes.empty());
  for (std::size_t i = 0; i < modes.size(); ++i) {
    EXPECT_GT(modes[i].width, 0);
    EXPECT_GT(modes[i].height, 0);
    EXPECT_GE(modes[i].refresh_rate, 0);
    EXPECT_EQ(modes[i].bits_per_pixel, platform::desktop_bits_per_pixel());
    if (i > 0) {
      EXPECT_TRUE(modes[i - 1].width < modes[i].width ||
                  (modes[i - 1].width == modes[i].width && modes[i - 1].height <= modes[i].height));
    }
  }
}

TEST_F(DisplayModesTest, XvfbOffersItsScreenSizeWithRateZero) {
  const auto modes = platform::list_display_modes();
  platform::DisplayMode current;
  ASSERT_TRUE(platform::current_display_mode(current));
  if (modes.size() != 1 || current.refresh_rate != 0) GTEST_SKIP() << "not an Xvfb-like server";
  // A mode without timing: the rate is 0, not a division by zero.
  EXPECT_EQ(modes[0].width, current.width);
  EXPECT_EQ(modes[0].height, current.height);
  EXPECT_EQ(modes[0].refresh_rate, 0);
  EXPECT_EQ(modes[0].id, current.id);
}

TEST_F(DisplayModesTest, SwitchToTheCurrentModeAndRestore) {
  // Switching to the mode already shown changes nothing on screen, so the test may run
  // beside others on the same server; it still goes through save, switch and restore.
  platform::DisplayMode current;
  ASSERT_TRUE(platform::current_display_mode(current));
  EXPECT_FALSE(platform::display_mode_changed());
  EXPECT_TRUE(platform::restore_display_mode());  // nothing to restore yet
  ASSERT_TRUE(platform::change_display_mode(current));
  EXPECT_TRUE(platform::display_mode_changed());
  ASSERT_TRUE(platform::restore_display_mode());
  EXPECT_FALSE(platform::display_mode_changed());
  platform::DisplayMode after;
  ASSERT_TRUE(platform::current_display_mode(after));
  EXPECT_EQ(after.width, current.width);
  EXPECT_EQ(after.height, current.height);
}

TEST_F(DisplayModesTest, UnknownModeIsRefused) {
  platform::DisplayMode bogus;
  bogus.width = 123;
  bogus.height = 45;
  bogus.id = 0x7FFFFFF;
  EXPECT_FALSE(platform::change_display_mode(bogus));
  EXPECT_FALSE(platform::display_mode_changed());
}

}  // namespace
