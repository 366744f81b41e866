// Compiled in one batch with second_test.cpp and third_test.cpp: each keeps helpers, a macro,
// an alias and a using-directive of the same spelling to itself.
#include <gtest/gtest.h>

#include <string>

#include "batch_names_shared.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

#define kLimit 3

using namespace zel;
namespace text = std;

namespace {

int Load(int value) { return value + kLimit; }

text::string SaveOne() { return "first"; }

struct View {
  int width = 4;
};

}  // namespace

static int Twice(int value) { return 2 * value; }

TEST(BatchNamesFirstTest, SeesItsOwnNames) {
  EXPECT_EQ(Load(1), 4);
  EXPECT_EQ(SaveOne(), "first");
  EXPECT_EQ(View{}.width, 4);
  EXPECT_EQ(Twice(3), 6);
  EXPECT_EQ(kBatchNamesShared, 11);
  EXPECT_FALSE(Pointer<Object>());
}
