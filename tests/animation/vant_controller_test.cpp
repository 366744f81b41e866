/*
 * Exercises the shared controller logic through FloatVantController: wrapping tick times into the
 * key range, checking key timing against the grid, converting seconds to ticks, naming the track
 * through a controller chain, mapping types to key kinds, building the text tree, solving Bezier
 * curves and finding controllers by parameter ID. The AnimationHost fixture supplies a host
 * context, m_context, at 256 ticks per second. Tests that pop it to see the behaviour without a
 * host push it back before they end, so the rest of the fixture still finds it.
 */
#include "engine/animation/vant_controller.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "engine/animation/bezier_curve.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/text_tree.h"
#include "tests/animation/animation_host.h"

namespace zel {
namespace {

using zel_test::AnimationHost;

// 256 ticks per second: a tick count as seconds.
float Seconds(int32_t ticks) { return static_cast<float>(ticks) / 256.0f; }

// Each test gets a fresh float controller with no object, no keys and default out-of-range types.
class VantControllerTest : public AnimationHost {
 protected:
  Pointer<FloatVantController> m_controller = new FloatVantController();
};

// before and after are the out-of-range types set on sides 0 and 1; tick is the input and expected
// is what WrapTicks must answer.
struct WrapCase {
  int32_t before;
  int32_t after;
  int32_t tick;
  int32_t expected;
};

// With the range 100 to 200, type 2 on the before side maps tick 50 to 200 + (50 - 100) % 100 =
// 150 and tick 0 to 200, while type 3 on the after side maps 250 to 100 + 150 % 100 = 150. The
// expectations for the extreme ticks are computed in 64 bits, so the test's own arithmetic cannot
// overflow.
TEST_F(VantControllerTest, WrapTicks) {
  const WrapCase cases[] = {
      {0, 1, 50, 50},       {1, 0, 250, 250},                    // no repetition
      {2, 0, 50, 150},      {2, 0, 0, 200},   {2, 0, -100, 200}, // before, into (start, end]
      {2, 0, 250, 250},     {0, 3, 250, 150}, {0, 3, 200, 100},  // after, into [start, end)
      {0, 3, 50, 50},       {3, 3, 150, 150},                    // the other side / inside
      {2, 2, INT32_MIN, 200 + static_cast<int32_t>((static_cast<int64_t>(INT32_MIN) - 100) % 100)},
      {2, 2, INT32_MAX, 100 + static_cast<int32_t>((static_cast<int64_t>(INT32_MAX) - 100) % 100)},
  };
  // The range is set in seconds and WrapTicks works in ticks, so Seconds converts 100 ticks to 100
  // / 256 s.
  m_controller->SetMinTime(Seconds(100));
  m_controller->SetMaxTime(Seconds(200));
  for (const WrapCase& c : cases) {
    m_controller->SetOutOfRangeType(0, c.before);
    m_controller->SetOutOfRangeType(1, c.after);
    EXPECT_EQ(m_controller->WrapTicks(c.tick), c.expected)
        << c.before << " " << c.after << " " << c.tick;
  }
}

TEST_F(VantControllerTest, WrapTicksWithoutRangeOrHost) {
  m_controller->SetOutOfRangeType(0, 2);
  m_controller->SetMinTime(Seconds(100));
  m_controller->SetMaxTime(Seconds(100));
  EXPECT_EQ(m_controller->WrapTicks(7), 7);  // empty key range: no wrapping
  m_controller->SetMaxTime(Seconds(200));
  // Without a host, a side with wrapping type 2 answers 0 for a tick before the start.
  PopHostContext();
  EXPECT_EQ(m_controller->WrapTicks(7), 0);
  m_controller->SetOutOfRangeType(0, 1);
  EXPECT_EQ(m_controller->WrapTicks(7), 7);  // nothing to wrap needs no host
  PushHostContext(&m_context);
}

struct TimingCase {
  std::vector<int32_t> ticks;
  bool on_grid;
};

TEST_F(VantControllerTest, CheckTiming) {
  const TimingCase cases[] = {
      {{}, true},          {{0, 32, 64}, true}, {{0, 0}, false},
      {{33}, false},       {{64, 32}, true},    {{-32}, true},  // -32 is 2^32 - 32 unsigned
      {{-33}, false},
  };
  for (const TimingCase& c : cases) {
    RawKeyList keys;
    for (int32_t tick : c.ticks) keys.Add().Time = Seconds(tick);
    // Clearing the flag gives each case its own view of whether the warning was raised.
    SetTimingWarningShown(false);
    // Key times must be whole multiples of 32 ticks and distinct: 33 and a repeated 0 fail,
    // descending order and an empty list pass.
    EXPECT_EQ(m_controller->CheckTiming(&keys), c.on_grid) << c.ticks.size();
    // The warning goes with every failure (shown once until the flag is cleared).
    EXPECT_EQ(IsTimingWarningShown(), !c.on_grid);
  }
  PopHostContext();
  RawKeyList empty;
  EXPECT_FALSE(m_controller->CheckTiming(&empty));  // no host: no check, no warning
  PushHostContext(&m_context);
}

TEST_F(VantControllerTest, SecondsToTicksFollowsTheTimeContext) {
  // At 256 ticks per second, 1.5 s gives 384 and -0.5 s gives -128; without a host the answer is
  // 0.
  EXPECT_EQ(m_controller->SecondsToTicks(1.5f), 384);
  EXPECT_EQ(m_controller->SecondsToTicks(-0.5f), -128);
  PopHostContext();
  EXPECT_EQ(m_controller->SecondsToTicks(1.5f), 0);
  PushHostContext(&m_context);
}

class NamedTarget : public Object {};

// With no object the name is null; through a compound controller whose object is the box, the name
// is the box's.
TEST_F(VantControllerTest, TrackNameIsTheNameAtTheEndOfTheControllerChain) {
  EXPECT_EQ(m_controller->GetTrackName(), nullptr);
  Pointer<NamedTarget> box = new NamedTarget();
  box->SetName("Box01");
  Pointer<FloatVantController> compound = new FloatVantController();
  compound->SetObject(box.Get());
  m_controller->SetObject(compound.Get());
  EXPECT_STREQ(m_controller->GetTrackName(), "Box01");
}

TEST_F(VantControllerTest, KeyKindsAndText) {
  // Pairs of type and expected key kind: types 1, 3 and 9 all give 2.
  const int32_t kinds[][2] = {{0, 8}, {1, 2}, {2, 4}, {3, 2}, {9, 2}};
  for (const auto& kind : kinds) {
    m_controller->SetType(kind[0]);
    EXPECT_EQ(m_controller->GetKeyKind(), kind[1]) << kind[0];
  }
  m_controller->SetType(3);
  m_controller->SetOutOfRangeType(0, 2);
  m_controller->SetExposed(true);
  m_controller->SetParamId(1026);
  // The qualified call runs the VantController version of BuildTextTree even if the float class
  // overrides it.
  std::unique_ptr<TextTree> tree = m_controller->VantController::BuildTextTree(true);
  // String 0 is not checked; strings 1 to 5 each hold a label and the value set above.
  ASSERT_EQ(tree->GetStringCount(), 6);
  const char* expected[] = {"type =", "ORT before =", "ORT after =", "exposed =", "param ID ="};
  const char* values[] = {"3", "2", "0", "true", "1026"};
  for (int i = 0; i < 5; ++i) {
    const std::string line = tree->GetString(i + 1);
    EXPECT_NE(line.find(expected[i]), std::string::npos) << line;
    EXPECT_NE(line.find(values[i]), std::string::npos) << line;
  }
}

TEST(BezierCurve, SolveAndSegment) {
  // An input below the curve's start gives parameter 0, and one at its end gives 1.
  EXPECT_EQ(SolveBezierParameter(0, 0.3f, 0.7f, 1, -0.5f), 0.0f);
  EXPECT_EQ(SolveBezierParameter(0, 0.3f, 0.7f, 1, 1.0f), 1.0f);
  EXPECT_GT(SolveBezierParameter(0, 0.3f, 0.7f, 1, 0.99995f), 0.5f);
  for (float u : {0.1f, 0.5f, 0.8f}) {
    float y = 0;
    // Value offsets of a third of the rise put the inner control values on the line.
    EvalBezierSegment(u, 2.0f, 6.0f, 1.0f / 3.0f, 1.0f / 3.0f, 4.0f / 3.0f, -4.0f / 3.0f, y);
    EXPECT_NEAR(y, 2.0f + 4.0f * u, 1e-3f) << u;
    // Zero offsets give the flat ends of the specified value curve.
    EvalBezierSegment(u, 2.0f, 6.0f, 1.0f / 3.0f, 1.0f / 3.0f, 0, 0, y);
    EXPECT_NEAR(y, 2.0f + 4.0f * (3 * u * u - 2 * u * u * u), 1e-3f) << u;
  }
}

TEST(VantControllerSearch, RegistrationHandsTheListSearchToTheObjectBase) {
  // Registration must already have given Object a search before the lookups below.
  ASSERT_TRUE(Object::HasVantControllerSearch());
  Pointer<NamedTarget> node = new NamedTarget();
  Pointer<FloatVantController> first = new FloatVantController();
  Pointer<FloatVantController> second = new FloatVantController();
  first->SetParamId(1025);
  second->SetParamId(1027);
  ASSERT_TRUE(first->SetNext(second.Get()));
  ASSERT_TRUE(node->SetControllers(first.Get()));
  // The search follows the list from the node's first controller through SetNext and matches on
  // parameter ID; an ID on no controller gives null.
  EXPECT_EQ(Object::FindVantController(node.Get(), 1027), second.Get());
  EXPECT_EQ(Object::FindVantController(node.Get(), 1025), first.Get());
  EXPECT_EQ(Object::FindVantController(node.Get(), 1026), nullptr);
  node->SetControllers(nullptr);
}

}  // namespace
}  // namespace zel
