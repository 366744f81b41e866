// Compiled in one batch after first_test.cpp, with the same names meaning other things.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "batch_names_shared.h"

namespace text = std::chrono;

namespace {

constexpr int kLimit = 8;

int Load(int value) { return value * kLimit; }

std::string SaveOne() { return "second"; }

struct View {
  int height = 5;
};

}  // namespace

static int Twice(int value) { return value + value + 1; }

TEST(BatchNamesSecondTest, SeesItsOwnNames) {
  EXPECT_EQ(Load(2), 16);
  EXPECT_EQ(SaveOne(), "second");
  EXPECT_EQ(View{}.height, 5);
  EXPECT_EQ(Twice(3), 7);
  EXPECT_EQ(text::seconds(kBatchNamesShared).count(), 11);
}
