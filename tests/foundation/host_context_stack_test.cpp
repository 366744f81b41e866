/*
 * Tests the process-wide stack of host records through PushHostContext, PopHostContext and
 * GetHostContext, and through the HostContextScope guard. The fixture requires depth 0 before each
 * test and checks it again afterwards. HostCallWithEarlyReturns acts as a host entry point whose
 * scope must pop its record on each of its four exits. The later tests pin down how a scope
 * behaves when code inside it pushed or popped the stack by hand.
 */
#include <gtest/gtest.h>

#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/host_context_stack.h"

using namespace zel;

namespace {

// Every test must leave the process-wide stack as it found it: empty.
class HostContextStackTest : public ::testing::Test {
 protected:
  // Asserting here stops a test whose predecessor left records behind, instead of letting it
  // report results that are off by the leftover depth.
  void SetUp() override { ASSERT_EQ(HostContextStack::GetDepth(), 0u); }
  // The expectation reports a leak, and the loop then empties the stack anyway, so the next test
  // starts clean even when this one failed.
  void TearDown() override {
    EXPECT_EQ(HostContextStack::GetDepth(), 0u);
    while (GetHostContext()) PopHostContext();
  }
};

// A host call with several ways out; each must leave the stack as it was.
int HostCallWithEarlyReturns(int way_out, HostContext** seen_inside) {
  // way_out picks the exit: 0 returns right after the push, 1 returns from inside a loop, 2
  // returns under a nested scope, and 3 falls through. Each exit returns way_out, so the caller
  // can check which path ran.
  HostContext record(HostContextMode::LOAD);
  HostContextScope scope(record);
  *seen_inside = GetHostContext();
  if (way_out == 0) return 0;
  for (int i = 0; i < 3; ++i) {
    if (way_out == 1 && i == 1) return 1;
  }
  if (way_out == 2) {
    HostContext inner(HostContextMode::SAVE);
    HostContextScope inner_scope(inner);
    // The nested scope must make its record the top; -1 signals that it did not, and the caller
    // sees that as a mismatch with way_out.
    if (GetHostContext() != &inner) return -1;
    return 2;
  }
  return 3;
}

}  // namespace

TEST_F(HostContextStackTest, EmptyStackReadsNullAndPopChangesNothing) {
  EXPECT_EQ(GetHostContext(), nullptr);
  // Popping an empty stack is expected to change nothing rather than underflow.
  PopHostContext();
  PopHostContext();
  EXPECT_EQ(GetHostContext(), nullptr);
  EXPECT_EQ(HostContextStack::GetDepth(), 0u);

  // A pop too many after a real push does not disturb a later push.
  HostContext record;
  PushHostContext(&record);
  PopHostContext();
  // This pop is one too many, and the depth must stay 0, so the next push again gives exactly one
  // entry.
  PopHostContext();
  PushHostContext(&record);
  EXPECT_EQ(GetHostContext(), &record);
  PopHostContext();
}

TEST_F(HostContextStackTest, NestedPushesShowTheInnermostAndThenTheOuterAgain) {
  HostContext outer(HostContextMode::LOAD);
  HostContext middle(HostContextMode::IMPORT);
  HostContext inner(HostContextMode::FRAME);
  PushHostContext(&outer);
  PushHostContext(&middle);
  PushHostContext(&inner);
  EXPECT_EQ(GetHostContext(), &inner);
  EXPECT_EQ(HostContextStack::GetDepth(), 3u);
  PopHostContext();
  EXPECT_EQ(GetHostContext(), &middle);
  PopHostContext();
  EXPECT_EQ(GetHostContext(), &outer);
  PopHostContext();
  EXPECT_EQ(GetHostContext(), nullptr);
}

TEST_F(HostContextStackTest, TheSameRecordMayBePushedTwice) {
  HostContext outer(HostContextMode::LOAD);
  HostContext record(HostContextMode::FRAME);
  HostContextScope first(outer);
  {
    HostContextScope a(record);
    {
      HostContextScope b(record);
      // Depth counts entries, not distinct records: outer plus a plus b is 3, even though a and b
      // share one record.
      EXPECT_EQ(HostContextStack::GetDepth(), 3u);
    }
    // The inner scope took only its own entry.
    EXPECT_EQ(HostContextStack::GetDepth(), 2u);
    // After b ends, a's entry is on top, and it holds the same record.
    EXPECT_EQ(GetHostContext(), &record);
  }
  EXPECT_EQ(GetHostContext(), &outer);
}

TEST_F(HostContextStackTest, ScopePopsOnEveryWayOut) {
  for (int way_out = 0; way_out <= 3; ++way_out) {
    SCOPED_TRACE(way_out);
    HostContext* seen = nullptr;
    // The result must equal way_out, a record must have been visible inside, and the stack must be
    // empty again after every exit.
    EXPECT_EQ(HostCallWithEarlyReturns(way_out, &seen), way_out);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(GetHostContext(), nullptr);
  }
}

TEST_F(HostContextStackTest, ScopeUnderAnOuterRecordRestoresTheOuter) {
  HostContext outer(HostContextMode::FRAME);
  HostContextScope scope(outer);
  HostContext* seen = nullptr;
  HostCallWithEarlyReturns(2, &seen);
  // seen is the LOAD record pushed inside the call, so it differs from outer; after the return,
  // outer is on top again.
  EXPECT_NE(seen, &outer);
  EXPECT_EQ(GetHostContext(), &outer);
}

TEST_F(HostContextStackTest, ScopeTakesRecordsThatInnerCallsLeftBehind) {
  HostContext outer(HostContextMode::LOAD);
  HostContextScope outer_scope(outer);
  {
    HostContext record(HostContextMode::IMPORT);
    HostContextScope scope(record);
    // Unbalanced pushes of an inner call, whose records are gone once the scope ends.
    HostContext leaked_a, leaked_b;
    PushHostContext(&leaked_a);
    PushHostContext(&leaked_b);
    // The depth of 4 counts outer, record, leaked_a and leaked_b.
    EXPECT_EQ(HostContextStack::GetDepth(), 4u);
  }
  // Ending the scope removed its own entry and both entries above it, leaving only outer.
  EXPECT_EQ(HostContextStack::GetDepth(), 1u);
  EXPECT_EQ(GetHostContext(), &outer);
}

TEST_F(HostContextStackTest, ScopeWhoseRecordWasPoppedByHandLeavesTheRestAlone) {
  HostContext outer(HostContextMode::LOAD);
  HostContextScope outer_scope(outer);
  {
    HostContext record(HostContextMode::IMPORT);
    HostContextScope scope(record);
    PopHostContext();  // the caller popped it already
    EXPECT_EQ(GetHostContext(), &outer);
  }
  // The scope's destructor must not pop outer once its own record has already left the stack.
  EXPECT_EQ(GetHostContext(), &outer);
}
