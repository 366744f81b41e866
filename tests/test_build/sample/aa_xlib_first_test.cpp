// X's header before the test framework's, in the file that comes first in its folder: X's
// macros None and Bool meet the framework's own names of that spelling, here and nowhere else.
#include <X11/Xlib.h>
#include <gtest/gtest.h>

namespace {

TEST(XlibFirst, SeesXsMacros) {
  const Bool answer = True;
  const Status status = 0;
  EXPECT_EQ(None, 0L);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(status, 0);
}

}  // namespace
