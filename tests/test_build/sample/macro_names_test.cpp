// Names that X's header makes macros of (None, Bool, Status, True), as this file's own: a file
// of the folder that includes X's header must not reach them.
#include <gtest/gtest.h>

namespace {

enum class Answer { None, True, False };

struct Status {
  int code = 0;
};

using Bool = bool;

class MacroNames : public ::testing::TestWithParam<bool> {};

TEST_P(MacroNames, StayThisFilesOwn) {
  const Status status;
  const Bool flag = GetParam();
  const Answer answer = flag ? Answer::True : Answer::None;
  EXPECT_EQ(status.code, 0);
  EXPECT_NE(answer, Answer::False);
}

INSTANTIATE_TEST_SUITE_P(BothFlags, MacroNames, ::testing::Bool());

}  // namespace
