#include "engine/animation/skin_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/animation/ik_goal.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/polypoint.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "runtime/document_memory.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::ExpectVectorNear;
using zel_test::StreamBuilder;

constexpr float kHalfTurn = 3.14159265f;

// A strip of vertices at x = 0, 1, ..., count - 1 on a point set.
Pointer<Polypoint> MakeStrip(int32_t count) {
  Pointer<Polypoint> strip = new Polypoint();
  strip->SetVertexContainer(new SmartVector3fDataContainer(count));
  strip->SetVertexQuantity(count);
  for (int32_t i = 0; i < count; ++i) strip->GetVertices()[i] = Vector3f(float(i), 0, 0);
  return strip;
}

Pointer<Node> MakeBone(const Vector3f& translate, float turn_about_z) {
  Pointer<Node> bone = new Node();
  bone->SetLocalTranslate(translate);
  bone->SetLocalRotate(Quaternion::FromAxisAngle(turn_about_z, Vector3f(0, 0, 1)));
  bone->UpdateWorldState(0.0f);
  return bone;
}

// Two bones bend a strip of six vertices at vertex 2: the root bone holds 0 and 1, the elbow
// (at x = 2, turned a quarter about Z) holds 3 and 4, both share 2 at half weight; vertex 5 is
// reached by no record and follows the strip's own placement.
class TwoBoneSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strip->SetLocalTranslate(Vector3f(0, 0, 10));
    m_strip->UpdateWorldState(0.0f);
    m_skin->SetObject(m_strip.Get());
    m_skin->AddBone(m_root.Get(), {{0, 1.0f, {0, 0, 0}}, {1, 1.0f, {1, 0, 0}},
                                   {2, 0.5f, {2, 0, 0}}});
    m_skin->AddBone(m_elbow.Get(), {{2, 0.5f, {0, 0, 0}}, {3, 1.0f, {1, 0, 0}},
                                    {4, 1.0f, {2, 0, 0}}});
  }

  Pointer<Polypoint> m_strip = MakeStrip(6);
  Pointer<Node> m_root = MakeBone(Vector3f(0, 0, 0), 0.0f);
  Pointer<Node> m_elbow = MakeBone(Vector3f(2, 0, 0), 0.5f * kHalfTurn);
  Pointer<SkinController> m_skin = new SkinController();
};

TEST_F(TwoBoneSkin, BendsTheStripAtTheSharedVertex) {
  EXPECT_EQ(m_skin->GetMode(), Controller::POSTPROCESS);
  EXPECT_TRUE(m_skin->Update(0.0f));
  const Vector3f* v = m_strip->GetVertices();
  const Vector3f expected[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {5, 0, 10}};
  for (int32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectVectorNear(v[i], expected[i]);
  }
  EXPECT_TRUE(m_strip->HasWorldSpaceData());

  // Every update starts from the bones again, and the free vertex from its first position.
  m_elbow->SetLocalRotate(Quaternion::FromAxisAngle(-0.5f * kHalfTurn, Vector3f(0, 0, 1)));
  m_elbow->UpdateWorldState(0.0f);
  m_strip->SetLocalTranslate(Vector3f(0, 0, 20));
  m_strip->UpdateWorldState(0.0f);
  m_skin->Update(1.0f);
  ExpectVectorNear(v[4], Vector3f(2, -2, 0));
  ExpectVectorNear(v[5], Vector3f(5, 0, 20));
}

TEST_F(TwoBoneSkin, InactiveControllerOnlySwitchesToWorldSpace) {
  m_skin->SetActive(false);
  m_skin->Update(0.0f);
  EXPECT_TRUE(m_strip->HasWorldSpaceData());
  ExpectVectorNear(m_strip->GetVertices()[4], Vector3f(4, 0, 0));
  EXPECT_FALSE(m_skin->IsReady());
}

TEST_F(TwoBoneSkin, SkipsMissingBonesAndVerticesOutsideTheArray) {
  m_skin->AddBone(nullptr, {{0, 5.0f, {9, 9, 9}}});
  m_skin->AddBone(m_root.Get(), {{6, 1.0f, {9, 9, 9}}, {-1, 1.0f, {9, 9, 9}},
                                 {1000000, 1.0f, {9, 9, 9}}});
  m_skin->Update(0.0f);
  ExpectVectorNear(m_strip->GetVertices()[0], Vector3f(0, 0, 0));
  ExpectVectorNear(m_strip->GetVertices()[5], Vector3f(5, 0, 10));
}

TEST_F(TwoBoneSkin, WalksOnlyTheVerticesTheArrayHolds) {
  // A stored quantity above the container's length: only the container is written.
  m_strip->SetVertexQuantity(50);
  m_skin->Update(0.0f);
  EXPECT_EQ(m_skin->IsReady(), true);
  ExpectVectorNear(m_strip->GetVertices()[4], Vector3f(2, 2, 0));
  // The vertex array shrinks after the rest state was taken: neither the records nor the rest
  // positions reach past it.
  m_strip->SetVertexContainer(new SmartVector3fDataContainer(3));
  m_strip->SetVertexQuantity(3);
  m_skin->Update(0.0f);
  ExpectVectorNear(m_strip->GetVertices()[2], Vector3f(2, 0, 0));
}

TEST_F(TwoBoneSkin, WithoutRoomForItsRestStateTheStripStaysAsStored) {
  // A rest position of 12 bytes and a flag bit a vertex: 73 bytes for the six.
  const int64_t before = DocumentMemoryC::get_used();
  {
    DocumentMemoryC::HoldC others;
    ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - 72));
    m_skin->Update(0.0f);
    EXPECT_FALSE(m_skin->IsReady());
    // Still drawn under its own matrix, not as world coordinates it does not have.
    EXPECT_FALSE(m_strip->HasWorldSpaceData());
    ExpectVectorNear(m_strip->GetVertices()[4], Vector3f(4, 0, 0));
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes(), before);
  }
  {
    // With room at a later update it takes its rest state then.
    DocumentMemoryC::HoldC others;
    ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - 73));
    m_skin->Update(0.0f);
    EXPECT_TRUE(m_skin->IsReady());
    EXPECT_TRUE(m_strip->HasWorldSpaceData());
    ExpectVectorNear(m_strip->GetVertices()[4], Vector3f(2, 2, 0));
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, 73);
  }
  m_skin = nullptr;
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
}

// A bone whose world matrix a test sets directly.
class ProjectiveBone : public Node {
 public:
  using Spatial::SetWorldTransform;
};

TEST(SkinController, WeightsAreUsedAsStoredAndZeroWGivesTheOrigin) {
  Pointer<Polypoint> strip = MakeStrip(3);
  Pointer<Node> bone = MakeBone(Vector3f(1, 0, 0), 0.0f);
  Pointer<ProjectiveBone> flat = new ProjectiveBone();
  Pointer<SkinController> skin = new SkinController();
  skin->SetObject(strip.Get());
  skin->AddBone(bone.Get(), {{0, 2.0f, {1, 0, 0}}});
  skin->AddBone(flat.Get(), {{1, 1.0f, {1, 2, 3}}});
  // A bottom row of zeros gives w = 0 for every offset.
  Matrix4f zero_w = Matrix4f::IDENTITY;
  zero_w.m[3][3] = 0.0f;
  flat->SetWorldTransform(zero_w);
  skin->Update(0.0f);
  ExpectVectorNear(strip->GetVertices()[0], Vector3f(4, 0, 0));
  ExpectVectorNear(strip->GetVertices()[1], Vector3f(0, 0, 0));
}

TEST(SkinController, WithoutGeometryNothingIsTouched) {
  Pointer<SkinController> skin = new SkinController();
  skin->AddBone(nullptr, {{0, 1.0f, {1, 1, 1}}});
  EXPECT_TRUE(skin->Update(0.0f));
  EXPECT_FALSE(skin->IsReady());
}

TEST_F(TwoBoneSkin, TextTreeListsTheBones) {
  m_root->SetName("hip");
  std::unique_ptr<TextTree> tree = m_skin->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(1), "bone quantity =  2");
  TextTree* bones = tree->GetChild(1);
  ASSERT_NE(bones, nullptr);
  EXPECT_STREQ(bones->GetString(0), "bones");
  EXPECT_STREQ(bones->GetString(1), "<hip> (vertices influenced = 3)");
  const std::string unnamed = bones->GetString(2);
  EXPECT_NE(unnamed.find(" (vertices influenced = 3)"), std::string::npos);
  EXPECT_NE(unnamed.rfind("<", 0), 0u);
}

TEST_F(TwoBoneSkin, RoundTripKeepsBonesAndRecords) {
  Pointer<SkinController> empty = new SkinController();
  EXPECT_EQ(m_skin->GetDiskSize(), empty->GetDiskSize() + 8 * 2 + 20 * 6);
  EXPECT_EQ(m_skin->GetMemorySize(), 156 + 8 * 2 + 20 * 6);
  zel_test::ExpectRoundTrip({m_skin.Get()});
}

// A bone id that names an object which is not spatial, and a stream cut inside the records.
TEST(SkinStream, BoneThatIsNotSpatialIsSkippedAndTruncationFails) {
  StreamBuilder b;
  b.TopLevel().ObjectPart("ZelSkinController", 1, "", 0, 1, 0);
  b.ControllerPart(0, 0, 0, 0, 1, 2, 0, 0);
  b.Int32(2).UInt32(2).UInt32(0).Int32(1).Int32(1);
  b.Int32(0).Float(1).Float(1).Float(2).Float(3);
  const size_t records_end = b.bytes.size();
  b.Int32(0).Float(1).Float(1).Float(2).Float(3);
  b.ObjectPart("ZelIKGoal", 2, "", 0, 2, 0).Float(1).UInt32(0).UInt32(0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  SkinController* skin = static_cast<SkinController*>(
      Object::CastTo(stream.GetTopLevel(0), SkinController::TYPE));
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetBoneQuantity(), 2);
  EXPECT_EQ(skin->GetBone(0), nullptr);
  EXPECT_EQ(skin->GetInfluences(1).size(), 1u);
  EXPECT_TRUE(skin->Update(0.0f));

  std::vector<uint8_t> cut(b.bytes.begin(), b.bytes.begin() + static_cast<long>(records_end) + 6);
  SceneStream truncated;
  EXPECT_FALSE(zel_test::LoadBytes(truncated, cut));
  // A count far beyond the block.
  StreamBuilder huge;
  huge.TopLevel().ObjectPart("ZelSkinController", 1, "", 0, 1, 0);
  huge.ControllerPart(0, 0, 0, 0, 1, 2, 0, 0).Int32(0x7FFFFFFF);
  SceneStream oversized;
  EXPECT_FALSE(zel_test::LoadBytes(oversized, huge.bytes));
}

}  // namespace
}  // namespace zel
