// The one budget of a player frame: frames that open inside one another share the counts of the
// outermost, which starts them afresh; fills weighed by their pixels; stored geometry noted as
// drawn once a frame; the debug line of a used-up kind said once.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"
#include "runtime/frame_budget.h"
#include "runtime/screen_fill.h"

TEST(FrameBudgetTest, FramesInsideOneAnotherShareTheOutermostsCounts) {
  const FrameBudgetC::KindE kinds[] = {FrameBudgetC::PRIMITIVES, FrameBudgetC::STEPS,
                                       FrameBudgetC::NESTED_SCENES, FrameBudgetC::NODE_DRAWS};
  const int64_t limits[] = {1048576, 33554432, 256, 4096};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const FrameBudgetC::KindE kind = kinds[k];
    EXPECT_EQ(FrameBudgetC::get_limit(kind), limits[k]);
    // Outside a frame nothing is counted.
    ASSERT_FALSE(FrameBudgetC::in_frame());
    EXPECT_EQ(FrameBudgetC::take(kind, 5 * limits[k]), 5 * limits[k]);
    const uint64_t before = FrameBudgetC::get_frame_number();
    {
      const FrameBudgetC::FrameC outer;
      EXPECT_EQ(FrameBudgetC::get_frame_number(), before + 1);
      EXPECT_EQ(FrameBudgetC::get_used(kind), 0);
      EXPECT_EQ(FrameBudgetC::take(kind, limits[k] - 3), limits[k] - 3);
      {
        const FrameBudgetC::FrameC inner;
        EXPECT_EQ(FrameBudgetC::get_frame_number(), before + 1);
        const int64_t refusals = FrameBudgetC::get_refusal_count(kind);
        EXPECT_FALSE(FrameBudgetC::take_all(kind, 4));
        EXPECT_EQ(FrameBudgetC::get_refusal_count(kind), refusals + 1);
        EXPECT_TRUE(FrameBudgetC::take_all(kind, 3));
      }
      // The inner frame's end leaves the outer's counts.
      EXPECT_TRUE(FrameBudgetC::in_frame());
      EXPECT_EQ(FrameBudgetC::get_left(kind), 0);
      FrameBudgetC::give_back(kind, 2);
      EXPECT_EQ(FrameBudgetC::take(kind, 5), 2);
    }
    EXPECT_FALSE(FrameBudgetC::in_frame());
    // The next outermost frame starts afresh, however the last one ended.
    const FrameBudgetC::FrameC next;
    EXPECT_EQ(FrameBudgetC::get_frame_number(), before + 2);
    EXPECT_EQ(FrameBudgetC::get_left(kind), limits[k]);
  }
}

TEST(FrameBudgetTest, AFillWeighsOneForEvery128PixelsAndNeverLessThanItsLeast) {
  struct Row {
    double pixels;
    int64_t least;
    int64_t weight;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {0.0, 8, 8},
      {1024.0, 8, 8},
      {1025.0, 8, 9},
      // 800 x 600
      {480000.0, 32, 3750},
      // A line 1,000 pixels long and 255 wide.
      {255000.0, 1, 1993},
      {-5.0, 1, 1},
      // What cannot be measured, or is more than a frame holds, weighs a whole frame.
      {nan, 1, 1048576},
      {1.0e300, 1, 1048576},
      {std::numeric_limits<double>::infinity(), 1, 1048576},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pixels);
    EXPECT_EQ(FillWeigherC::plain_fill(row.pixels, row.least), row.weight);
  }
}

TEST(FrameBudgetTest, ARunDrawsItsPrimitivesInOrderUntilTheFirstThatDoesNotFit) {
  constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const FillWeigherC weigher{ScreenFillC(kIdentity, kIdentity, 8, 8)};
  // Outside a frame everything fits and nothing is counted.
  FillRunC outside(weigher);
  EXPECT_TRUE(outside.fits(int64_t{1} << 40));
  EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::PRIMITIVES), 0);
  const FrameBudgetC::FrameC frame;
  const int64_t refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES);
  FillRunC run(weigher);
  EXPECT_TRUE(run.fits(FrameBudgetC::FRAME_PRIMITIVES - 2));
  EXPECT_FALSE(run.fits(3));
  EXPECT_TRUE(run.is_cut());
  // Nothing after a gap: what would still fit is refused once the run is cut, and the
  // refusal is noted once.
  EXPECT_FALSE(run.fits(1));
  EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals + 1);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 2);
  // The next draw has what is left.
  FillRunC next(weigher);
  EXPECT_EQ(next.count_fitting(5, [](const FillWeigherC&, size_t) { return int64_t{1}; }), 2u);
  EXPECT_EQ(FrameBudgetC::get_left(FrameBudgetC::PRIMITIVES), 0);
  EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::PRIMITIVES), refusals + 2);
  // A refusal noted without asking for anything.
  const int64_t step_refusals = FrameBudgetC::get_refusal_count(FrameBudgetC::STEPS);
  FrameBudgetC::refuse(FrameBudgetC::STEPS);
  EXPECT_EQ(FrameBudgetC::get_refusal_count(FrameBudgetC::STEPS), step_refusals + 1);
  EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 0);
}

TEST(FrameBudgetTest, StoredGeometryIsNotedAsDrawnOnceAFrame) {
  FrameBudgetC::DrawnMarkC mark;
  FrameBudgetC::DrawnMarkC other;
  // Outside a frame every draw is a first one.
  EXPECT_FALSE(mark.mark());
  EXPECT_FALSE(mark.mark());
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    const FrameBudgetC::FrameC player_frame;
    EXPECT_FALSE(mark.mark());
    {
      const FrameBudgetC::FrameC layer;
      EXPECT_TRUE(mark.mark());
      EXPECT_FALSE(other.mark());
    }
    EXPECT_TRUE(mark.mark());
    EXPECT_TRUE(other.mark());
  }
}

TEST(FrameBudgetTest, EachKindSaysOnceOnTheDebugOutputThatItIsUsedUp) {
  // Whether the debug output is on, and what was said, are the process's own: the child is
  // a process of its own (threadsafe style), not a copy of this one after earlier refusals.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("SORVANTE_DEBUG", "1", 1);
        {
          const FrameBudgetC::FrameC frame;
          FrameBudgetC::take_all(FrameBudgetC::PRIMITIVES, 1048577);
          FrameBudgetC::take(FrameBudgetC::PRIMITIVES, 1048577);
          FrameBudgetC::take(FrameBudgetC::STEPS, 33554433);
        }
        // Refused again in a later frame, a kind says nothing more.
        {
          const FrameBudgetC::FrameC frame;
          FrameBudgetC::take(FrameBudgetC::PRIMITIVES, 1048577);
          FrameBudgetC::take(FrameBudgetC::STEPS, 33554433);
          FrameBudgetC::take_all(FrameBudgetC::NESTED_SCENES, 257);
          FrameBudgetC::take(FrameBudgetC::NODE_DRAWS, 4097);
          FrameBudgetC::take(FrameBudgetC::NODE_DRAWS, 1);
        }
        // Outside a frame nothing is refused.
        FrameBudgetC::take(FrameBudgetC::PRIMITIVES, 1048577);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^Frame budget: the frame's 1048576 primitives are used up, further draws draw less\n"
      "Frame budget: the frame's 33554432 steps of effect work are used up, further effects do "
      "less\n"
      "Frame budget: the frame's 256 nested scene draws are used up, further nested scenes draw "
      "nothing\n"
      "Frame budget: the frame's 4096 effect node draws are used up, further effect nodes draw "
      "nothing\n$");
}
