#include "engine/animation/keyframe_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using Segment = KeyframeController::Segment;

// One search after another over the same times, so the cached index carries between rows.
TEST(KeyframeSearch, ForwardBackwardAndJumpingTimes) {
  const float times[] = {0, 1, 2, 3, 4};
  struct Step {
    float t;
    int32_t i0, i1;
    float u;
    int32_t last;
  };
  const Step steps[] = {
      {-1.0f, 0, 0, 0, 0},     // before the first key
      {0.5f, 0, 1, 0.5f, 0},   // forward
      {1.0f, 1, 2, 0, 1},      // exactly on a key from below: forward walk ends on it, u = 0
      {1.25f, 1, 2, 0.25f, 1}, // small step forward
      {3.5f, 3, 4, 0.5f, 3},   // jump forward over keys
      {9.0f, 4, 4, 0, 4},      // past the end: the last key
      {0.25f, 0, 1, 0.25f, 1}, // jump backward over several keys ends on i1
      {2.0f, 2, 3, 0, 2},      // forward onto a key
      {1.0f, 0, 1, 1.0f, 1},   // exactly on a key from above: backward walk, u = 1
      {1.0f, 1, 1, 0, 1},      // the same time again: on the cached key
  };
  int32_t last = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.t);
    const Segment segment = KeyframeController::FindSegment(times, 5, last, s.t);
    EXPECT_EQ(segment.I0, s.i0);
    EXPECT_EQ(segment.I1, s.i1);
    EXPECT_FLOAT_EQ(segment.U, s.u);
    EXPECT_EQ(last, s.last);
  }
}

TEST(KeyframeSearch, SharedTimesDependOnTheDirectionAndOneKeyAlwaysAnswersZero) {
  const float times[] = {0, 1, 1, 2};
  int32_t last = 0;
  Segment s = KeyframeController::FindSegment(times, 4, last, 1.0f);
  EXPECT_EQ(s.I0, 2);  // forward: the later key, u = 0
  EXPECT_EQ(s.U, 0.0f);
  last = 3;
  s = KeyframeController::FindSegment(times, 4, last, 1.0f);
  EXPECT_EQ(s.I1, 1);  // backward: the earlier key, u = 1
  EXPECT_EQ(s.U, 1.0f);
  // A cached index from a longer array stays inside the shorter one.
  last = 40;
  const float one[] = {5};
  for (float t : {-1.0f, 5.0f, 9.0f}) {
    s = KeyframeController::FindSegment(one, 1, last, t);
    EXPECT_EQ(s.I0, 0);
    EXPECT_EQ(s.I1, 0);
  }
  last = 40;
  s = KeyframeController::FindSegment(times, 4, last, 1.5f);
  EXPECT_EQ(s.I0, 2);
  EXPECT_EQ(s.I1, 3);
}

class KeyframeControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_controller->SetObject(m_node.Get());
    // Clamped to [0, 100] seconds.
    m_controller->SetMaxTime(100.0f);
    m_node->SetLocalScale(Vector3f(7, 7, 7));
  }
  Pointer<Node> m_node = new Node();
  Pointer<KeyframeController> m_controller = new KeyframeController();
};

TEST_F(KeyframeControllerTest, SeparateChannelsInterpolateAndQuantityZeroLeavesThePart) {
  m_controller->SetTranslation({0, 2}, {{0, 0, 0}, {4, -2, 8}});
  // The keys' dot product is negative: the slerp turns the long way.
  const Quaternion from = Quaternion::IDENTITY;
  const Quaternion to = Quaternion::Negate(Quaternion::FromAxisAngle(1.0f, Vector3f(0, 0, 1)));
  m_controller->SetRotation({0, 1}, {from, to});
  EXPECT_FALSE(m_controller->Update(0.5f));
  zel_test::ExpectVectorNear(m_node->GetLocalTranslate(), {1, -0.5f, 2});
  const Quaternion expected = Quaternion::Slerp(from, to, 0.5f);
  EXPECT_NEAR(std::fabs(Quaternion::Dot(m_node->GetLocalRotate(), expected)), 1.0f, 1e-5f);
  // Long way: half of (2 pi - 1) about -Z, far from the short half turn of 0.5 rad.
  EXPECT_LT(std::fabs(m_node->GetLocalRotate().W), std::cos(0.25f) - 0.1f);
  zel_test::ExpectVectorNear(m_node->GetLocalScale(), {7, 7, 7});

  m_controller->SetScale({0, 1}, {1, 3});
  m_controller->Update(0.25f);
  zel_test::ExpectVectorNear(m_node->GetLocalScale(), {1.5f, 1.5f, 1.5f});
}

TEST_F(KeyframeControllerTest, SharedModeAndOversizedQuantitiesWalkOnlyTheHeldKeys) {
  m_controller->SetTranslation({}, {{0, 0, 0}, {2, 0, 0}});
  m_controller->SetRotation({}, {Quaternion::IDENTITY, Quaternion::IDENTITY});
  m_controller->SetScale({}, {1, 3});
  m_controller->SetSharedTimes({0, 1});
  m_controller->SetSharedQuantity(1000);  // more than any array holds
  m_controller->Update(0.5f);
  zel_test::ExpectVectorNear(m_node->GetLocalTranslate(), {1, 0, 0});
  zel_test::ExpectVectorNear(m_node->GetLocalScale(), {2, 2, 2});
  m_controller->Update(50.0f);
  zel_test::ExpectVectorNear(m_node->GetLocalTranslate(), {2, 0, 0});
  // Saved with the keys it holds, so the round trip is exact.
  zel_test::ExpectRoundTrip({m_controller.Get()});

  m_controller->SetActive(false);
  m_controller->Update(0.0f);
  zel_test::ExpectVectorNear(m_node->GetLocalTranslate(), {2, 0, 0});
}

TEST_F(KeyframeControllerTest, RoundTripsInBothModes) {
  m_controller->SetName("walk");
  m_controller->SetTranslation({0, 1, 2}, {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}});
  m_controller->SetScale({0.5f}, {2});
  zel_test::ExpectRoundTrip({m_controller.Get()});
  Pointer<KeyframeController> shared = new KeyframeController();
  shared->SetTranslation({}, {{1, 1, 1}});
  shared->SetRotation({}, {Quaternion::IDENTITY});
  shared->SetScale({}, {4});
  shared->SetSharedTimes({0.25f});
  shared->SetSharedQuantity(1);
  zel_test::ExpectRoundTrip({shared.Get(), m_node.Get()});
  std::unique_ptr<TextTree> tree = shared->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(1), "quantity = 1");
  ASSERT_EQ(tree->GetChildCount(), 5);
  EXPECT_STREQ(tree->GetChild(4)->GetString(1), "0: 4.000000");
}

// A shared block with n = 0, and a block cut inside its arrays, load controllers that change
// nothing.
TEST_F(KeyframeControllerTest, EmptyOrCutStreamsChangeNothing) {
  m_controller->SetSharedTimes({0});
  m_controller->SetTranslation({}, {{3, 3, 3}});
  m_controller->SetRotation({}, {Quaternion::IDENTITY});
  m_controller->SetScale({}, {2});
  m_controller->SetSharedQuantity(1);
  m_controller->SetObject(nullptr);
  std::vector<uint8_t> block = zel_test::SaveObjects({m_controller.Get()});
  // The record ends with n and one 36-byte key.
  const size_t n_at = block.size() - 36 - 4;
  ASSERT_EQ(block[n_at], 1);
  std::vector<uint8_t> empty(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n_at));
  empty.insert(empty.end(), {0, 0, 0, 0});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, empty));
  auto* loaded = static_cast<KeyframeController*>(stream.GetTopLevel(0));
  EXPECT_EQ(loaded->GetSharedQuantity(), 0);
  EXPECT_EQ(loaded->GetTranslateQuantity(), 0);
  std::vector<uint8_t> cut(block.begin(), block.end() - 10);
  SceneStream failed;
  EXPECT_FALSE(zel_test::LoadBytes(failed, cut));
}

}  // namespace
}  // namespace zel
