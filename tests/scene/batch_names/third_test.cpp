// Compiled in one batch after the other two, written inside the engine's namespace: the
// engine's names are found unqualified and qualified.
#include <gtest/gtest.h>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"

namespace zel {
namespace {

int Load(int value) { return value - 1; }

}  // namespace

TEST(BatchNamesThirdTest, SeesItsOwnNamesAndTheEngines) {
  EXPECT_EQ(Load(2), 1);
  EXPECT_FALSE(Pointer<Object>());
  EXPECT_FALSE(zel::Pointer<zel::Object>());
  EXPECT_FALSE(::zel::Pointer<Object>());
}

}  // namespace zel
