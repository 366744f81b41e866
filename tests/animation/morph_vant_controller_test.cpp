/*
 * Tests a morph controller that turns raw weight keys into a key track once a host context is
 * given, then blends single-vertex morph targets into a one-vertex mesh on each Update. The
 * fixture links the controller to the mesh and to three targets along X, Y and Z. Each test sets a
 * controller type and raw keys, calls ResolveHostFiles, and then checks the built track, the text
 * tree, the written vertex or a stream round trip.
 */
#include "engine/animation/morph_vant_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/tri_mesh.h"
#include "tests/animation/animation_host.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::AnimationHost;

// The points are moved into the container, so the caller's vector is left empty.
Pointer<SmartVector3fDataContainer> MorphTargetVertices(std::vector<Vector3f> points) {
  Pointer<SmartVector3fDataContainer> container = new SmartVector3fDataContainer();
  container->Elements() = std::move(points);
  return container;
}

// Adds one raw key per pair, in the order given, with the time in seconds and one weight per
// target.
std::unique_ptr<MorphRawKeyList> Keys(
    std::initializer_list<std::pair<float, std::vector<float>>> keys) {
  auto list = std::make_unique<MorphRawKeyList>();
  for (const auto& [time, values] : keys) {
    MorphRawKey& key = list->Add();
    key.Time = time;
    key.Values = values;
  }
  return list;
}

class MorphControllerTest : public AnimationHost {
 protected:
  void SetUp() override {
    AnimationHost::SetUp();
    // The base vertex (9, 9, 9) is a marker: any write by the controller replaces it, so tests
    // that expect no write check that it survives.
    auto vertices = MorphTargetVertices({{9, 9, 9}});
    m_mesh = new TriMesh(1, vertices.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    m_controller->SetHostLinked(true);
    m_controller->SetObject(m_mesh.Get());
    *m_controller->GetTargets() = {MorphTargetVertices({{1, 0, 0}}),
                                   MorphTargetVertices({{0, 1, 0}}),
                                   MorphTargetVertices({{0, 0, 1}})};
  }
  // Reads the mesh's single vertex, which is the one the controller writes.
  Vector3f Vertex() const { return m_mesh->GetVertexContainer()->Elements()[0]; }

  Pointer<TriMesh> m_mesh;
  Pointer<MorphVantController> m_controller = new MorphVantController();
};

TEST_F(MorphControllerTest, WeightKeysBlendTheTargetsAndBothCountsShow) {
  m_controller->SetType(VantController::TCB);
  // The weights go from all target X at time 0 to all target Z at time 1.
  m_controller->SetRawKeys(Keys({{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}}));
  ASSERT_EQ(m_controller->ResolveHostFiles(&m_context), 0);
  ASSERT_NE(m_controller->GetTrack(), nullptr);
  EXPECT_EQ(m_controller->GetTrack()->GetType(), KeyTrack::TYPE_WEIGHTS);
  std::unique_ptr<TextTree> tree = m_controller->BuildTextTree(true);
  // The raw keys stay after the track is built, so both counts read 2.
  EXPECT_STREQ(tree->GetString(1), "raw key count = 2");
  EXPECT_STREQ(tree->GetString(2), "vant key count = 2");
  EXPECT_FALSE(m_controller->Update(0.5f));
  // At 0.5 the weights are (0.5, 0, 0.5), which gives 0.5 x (1, 0, 0) + 0.5 x (0, 0, 1).
  zel_test::ExpectVectorNear(Vertex(), {0.5f, 0, 0.5f});
  m_controller->Update(1.0f);
  zel_test::ExpectVectorNear(Vertex(), {0, 0, 1});
}

TEST_F(MorphControllerTest, LinearKeysNameTargetsByTheTruncatedFirstValue) {
  m_controller->SetType(VantController::LINEAR);
  // For LINEAR each key names one target by its first value: 2.7 becomes 2, and the key with no
  // values becomes 0.
  m_controller->SetRawKeys(Keys({{0.0f, {2.7f}}, {1.0f, {}}}));
  ASSERT_EQ(m_controller->ResolveHostFiles(&m_context), 0);
  auto* first = static_cast<TargetTrackKey*>(m_controller->GetTrack()->GetKey(0));
  auto* second = static_cast<TargetTrackKey*>(m_controller->GetTrack()->GetKey(1));
  EXPECT_EQ(first->GetValue(), 2);
  EXPECT_EQ(second->GetValue(), 0);  // a key without values names target 0
  // One second of key time becomes 256 ticks.
  EXPECT_EQ(second->GetTime(), 256);
}

TEST_F(MorphControllerTest, HoldBuildsAnEmptyTrackAndNoHostBuildsNone) {
  m_controller->SetType(VantController::HOLD);
  m_controller->SetRawKeys(Keys({{0.0f, {1}}, {1.0f, {2}}}));
  ASSERT_EQ(m_controller->ResolveHostFiles(&m_context), 0);
  ASSERT_NE(m_controller->GetTrack(), nullptr);
  EXPECT_EQ(m_controller->GetTrack()->GetKeyCount(), 0);
  m_controller->Update(0.5f);
  // An empty track leaves the marker vertex as it was.
  zel_test::ExpectVectorNear(Vertex(), {9, 9, 9});

  PopHostContext();
  // With no host context the resolve reports 1, builds no track and keeps the raw keys. The
  // context is pushed back afterwards so that the stack is as the fixture left it.
  EXPECT_EQ(m_controller->ResolveHostFiles(nullptr), 1);
  EXPECT_EQ(m_controller->GetTrack(), nullptr);
  EXPECT_NE(m_controller->GetRawKeys(), nullptr);
  PushHostContext(&m_context);
}

TEST_F(MorphControllerTest, ANonGeometryIsNotWritten) {
  m_controller->SetType(VantController::TCB);
  m_controller->SetRawKeys(Keys({{0.0f, {0, 1, 0}}}));
  ASSERT_EQ(m_controller->ResolveHostFiles(&m_context), 0);
  Pointer<Node> node = new Node();
  m_controller->SetObject(node.Get());
  // A plain Node is not geometry, so this Update writes nothing.
  m_controller->Update(0.0f);
  m_controller->SetObject(m_mesh.Get());
  zel_test::ExpectVectorNear(Vertex(), {9, 9, 9});
  m_controller->Update(0.0f);
  // The single key weights only target Y, so the vertex becomes (0, 1, 0).
  zel_test::ExpectVectorNear(Vertex(), {0, 1, 0});
}

TEST_F(MorphControllerTest, RoundTripsWithKeysTargetsAndTrack) {
  // Each type is checked with a null middle target and raw keys kept next to the built track.
  for (int32_t type : {VantController::LINEAR, VantController::TCB}) {
    SCOPED_TRACE(type);
    Pointer<MorphVantController> controller = new MorphVantController();
    controller->SetHostLinked(true);
    controller->SetType(type);
    *controller->GetTargets() = {MorphTargetVertices({{1, 2, 3}}), nullptr,
                                 MorphTargetVertices({{4, 5, 6}})};
    controller->SetRawKeys(Keys({{0.0f, {1, 0, 0.5f}}, {0.125f, {0, 2}}}));
    ASSERT_EQ(controller->ResolveHostFiles(&m_context), 0);
    (*controller->GetRawKeys())[1].OutFromNext = 0.75f;
    // The empty controller checks that defaults round-trip too.
    Pointer<MorphVantController> bare = new MorphVantController();
    zel_test::ExpectRoundTrip({controller.Get(), bare.Get()});
  }
}

}  // namespace
}  // namespace zel
