// Drawing tests that find no X server, asking as the drawing fixtures ask: in a fixture's SetUp
// and in a test's body. A body that runs says so and crashes, as a body that used a window
// never made would.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/platform/display_required.h"

namespace {

[[noreturn]] void body_ran(const char* test) {
  std::fprintf(stderr, "the body of %s ran\n", test);
  std::abort();
}

class NoServerProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(false)) GTEST_SKIP() << "no X server";
  }
};

TEST_F(NoServerProbe, FixtureSetUp) { body_ran("NoServerProbe.FixtureSetUp"); }

TEST(NoServerProbeBody, CheckInTheBody) {
  if (gl_test::no_display(false)) GTEST_SKIP() << "no X server";
  body_ran("NoServerProbeBody.CheckInTheBody");
}

TEST(NoServerProbeBody, ServerFound) {
  // A server that answers is no reason to fail or skip.
  EXPECT_FALSE(gl_test::no_display(true));
}

}  // namespace
