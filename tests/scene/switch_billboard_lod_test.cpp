// Switch, distance level-of-detail and billboard nodes: what they draw, pick and update, their
// stream records and text trees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/billboard_node.h"
#include "engine/scene/camera.h"
#include "engine/scene/dlod_node.h"
#include "engine/scene/pick_hit.h"
#include "engine/scene/switch_node.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;
using zel_test::TestLeaf;

namespace {

// A renderer with a camera at `location`, drawing `root` once; the leaves drawn, in order.
std::vector<TestLeaf*> DrawFrom(Spatial* root, const Vector3f& location) {
  // Each call builds its own renderer and camera, so no camera state carries over from one draw to
  // the next.
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  camera->SetFrame(location, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
  renderer->SetCamera(camera.Get());
  // The draw log is cleared first, so the result holds only the leaves drawn by this one frame.
  zel_test::ClearDrawLog();
  renderer->DrawScene(root);
  renderer->SetCamera(nullptr);
  // The function returns by value, so the caller gets a copy of the log as it stood right after
  // this draw.
  return TestLeaf::draw_log;
}

// Three fresh leaves go in slots 0 to 2, so a slot index equals its leaf index. The tests rely on
// this to tell which child was drawn or picked.
struct ThreeLeaves {
  Pointer<TestLeaf> leaves[3] = {new TestLeaf(), new TestLeaf(), new TestLeaf()};
  void AddTo(Node& node) {
    for (int i = 0; i < 3; ++i) node.SetChild(i, leaves[i].Get());
  }
};

}  // namespace

TEST(SwitchNodeTest, DrawsAndPicksOnlyTheActiveChildButUpdatesAll) {
  Pointer<SwitchNode> node = new SwitchNode();
  ThreeLeaves three;
  three.AddTo(*node);
  node->SetActiveChild(1);
  // The world update reaches every child, not only the active one, so each leaf counts exactly one
  // update.
  node->UpdateWorldState(0.0f);
  node->UpdateWorldBound();
  for (const Pointer<TestLeaf>& leaf : three.leaves) EXPECT_EQ(leaf->world_updates, 1);

  EXPECT_EQ(DrawFrom(node.Get(), Vector3f()), std::vector<TestLeaf*>{three.leaves[1].Get()});
  std::vector<std::unique_ptr<PickHit>> hits;
  // The ray starts at (0, 0, -5) and runs along +Z through the origin, where all three leaves
  // stand. Any hit therefore comes from the switch's choice, not from where the leaves are.
  node->Pick(Vector3f(0, 0, -5), Vector3f(0, 0, 1), hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->GetObject(), three.leaves[1].Get());

  struct Row {
    const char* name;
    int32_t active;
  };
  // These cover -1, the first index past the three slots, a far index and another negative one.
  // Each must select nothing: the node draws nothing, picks nothing and raises no error.
  const Row nothing[] = {{"none", -1}, {"past the slots", 3}, {"far past", 1000}, {"below", -7}};
  for (const Row& row : nothing) {
    SCOPED_TRACE(row.name);
    node->SetActiveChild(row.active);
    EXPECT_TRUE(DrawFrom(node.Get(), Vector3f()).empty());
    hits.clear();
    node->Pick(Vector3f(0, 0, -5), Vector3f(0, 0, 1), hits);
    EXPECT_TRUE(hits.empty());
  }
  node->SetActiveChild(1);
  // The active index stays 1 while its slot is emptied, so the switch must cope with a valid index
  // that holds no child.
  node->DetachChildAt(1);
  EXPECT_TRUE(DrawFrom(node.Get(), Vector3f()).empty()) << "an empty active slot";
}

TEST(SwitchNodeTest, StreamRecordCarriesTheActiveChild) {
  StreamBuilder b;
  b.TopLevel();
  // The record has id 1 and children 2 and 3, followed by the switch's own field, the active index
  // 1.
  zel_test::NodeRecord(b, "ZelSwitchNode", 1, {2, 3}).Int32(1);
  zel_test::LeafRecord(b, 2, "first");
  zel_test::LeafRecord(b, 3, "second");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* node = static_cast<SwitchNode*>(Object::CastTo(stream.GetTopLevel(0), SwitchNode::TYPE));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetActiveChild(), 1);
  // On disk the switch adds only the 4-byte active index to what its Node part writes.
  EXPECT_EQ(node->GetDiskSize(), node->Node::GetDiskSize() + 4);
  EXPECT_EQ(node->GetMemorySize(), node->Spatial::GetMemorySize() + 28 + 8);
  std::vector<TestLeaf*> drawn = DrawFrom(node, Vector3f());
  ASSERT_EQ(drawn.size(), 1u);
  // Active index 1 selects the second listed child, whose name is "second".
  EXPECT_STREQ(drawn[0]->GetName(), "second");
  zel_test::ExpectRoundTrip({node});

  std::unique_ptr<TextTree> tree = node->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelSwitchNode");
  ASSERT_EQ(tree->GetChildCount(), 1);
  // rfind with start position 0 only finds the string at the front, so this is a prefix test. The
  // node's base part appears as the first child of the tree.
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelNode", 0), 0u);
}

TEST(DlodNodeTest, PicksTheBandThatHoldsTheCameraDistance) {
  // Under a node moved far away: the centre moves with it, from (1, 2, 3) to (101, 2, 3); the
  // bands stay as stored.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(100, 0, 0));
  Pointer<DlodNode> node = new DlodNode();
  node->SetModelCenter(Vector3f(1, 2, 3));
  // The bands are [0, 10), [10, 100) and [50, 60). They overlap from 50 to 60, and the rows show
  // that the lower-numbered band wins there.
  node->SetModelDistances({0, 10, 50}, {10, 100, 60});
  ThreeLeaves three;
  three.AddTo(*node);
  parent->SetChild(0, node.Get());
  parent->UpdateWorldState(3.0f);
  // The time 3 passed here only reaches the leaves later, during the draw.
  EXPECT_EQ(three.leaves[0]->world_updates, 0) << "the level's world update waits for the draw";

  struct Row {
    float distance;
    int32_t active;
  };
  // A distance equal to a minimum belongs to that band and a distance equal to a maximum does not.
  // So 10 gives child 1, 100 gives none, and 55 gives child 1 even though band 2 also holds it.
  const Row rows[] = {{0, 0}, {9.5f, 0}, {10, 1}, {55, 1}, {99.5f, 1}, {100, -1}, {500, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    // The camera is placed along +X from the world centre (101, 2, 3), so its distance to the
    // centre is exactly row.distance.
    std::vector<TestLeaf*> drawn = DrawFrom(parent.Get(), Vector3f(101 + row.distance, 2, 3));
    EXPECT_EQ(node->GetActiveChild(), row.active);
    if (row.active < 0) {
      EXPECT_TRUE(drawn.empty());
    } else {
      EXPECT_EQ(drawn, std::vector<TestLeaf*>{three.leaves[row.active].Get()});
    }
  }
  EXPECT_EQ(node->GetWorldCenter(), Vector3f(101, 2, 3));
  // The parent is not scaled, so the squared maximums are 10², 100² and 60².
  EXPECT_EQ(node->GetWorldMaxSquared(), (std::vector<float>{100, 10000, 3600}));
  // Child 2 is never chosen, yet it has been updated, carrying the time 3 given to the parent's
  // update.
  EXPECT_GT(three.leaves[2]->world_updates, 0);
  EXPECT_EQ(three.leaves[2]->GetTime(), 3.0f);
}

TEST(DlodNodeTest, TheCentreAndTheBandsFollowATurnedAndScaledParent) {
  // The parent: moved to (100, 0, 0), turned a quarter about z, scaled by 2. The centre
  // (1, 2, 3) turns to (-2, 1, 3), doubles to (-4, 2, 6) and lands at (96, 2, 6); the bands
  // [0, 10), [10, 100) double to [0, 20), [20, 200).
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(100, 0, 0));
  parent->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
  parent->SetLocalScale(Vector3f(2, 2, 2));
  Pointer<DlodNode> node = new DlodNode();
  node->SetModelCenter(Vector3f(1, 2, 3));
  node->SetModelDistances({0, 10}, {10, 100});
  ThreeLeaves three;
  three.AddTo(*node);
  // Leaf 0 is given an offset so that its world translate shows the parent's turn and scale
  // reaching the children.
  three.leaves[0]->SetLocalTranslate(Vector3f(1, 0, 0));
  parent->SetChild(0, node.Get());
  parent->UpdateWorldState(0.0f);

  struct Row {
    const char* name;
    Vector3f camera;
    int32_t active;
  };
  // The last row is 0 from the stored centre, which would mean child 0. Measured from the drawn
  // centre (96, 2, 6) it is √(95² + 3²) ≈ 95.05, which falls in [20, 200), so the drawn centre is
  // the one used.
  const Row rows[] = {
      {"one unit from the drawn centre", {97, 2, 6}, 0},
      {"15 units off, inside the doubled near band", {96, 2, 21}, 0},
      {"25 units off", {96, -23, 6}, 1},
      {"at the stored centre, 95 units away", {1, 2, 3}, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DrawFrom(parent.Get(), row.camera);
    EXPECT_EQ(node->GetActiveChild(), row.active);
  }
  zel_test::ExpectVectorNear(node->GetWorldCenter(), Vector3f(96, 2, 6));
  // The doubled maximums 20 and 200 square to 400 and 40000. The third child has no band and gets
  // 0.
  EXPECT_EQ(node->GetWorldMaxSquared(), (std::vector<float>{400, 40000, 0}));
  // The children, updated in the draw, stand below the node: (1, 0, 0) turned and doubled.
  zel_test::ExpectVectorNear(three.leaves[0]->GetWorldTranslate(), Vector3f(100, 2, 0));
}

TEST(DlodNodeTest, TheBandsGrowByTheParentsLargestScaleOnWhicheverAxis) {
  // Scaled 4 along one axis and less along the others: the bands [0, 10), [10, 100) become
  // [0, 40), [40, 400), so a camera 30 from the centre sees child 0 and one 50 away child 1.
  const Vector3f scales[] = {{4, 1, 2}, {1, 4, 2}, {1, 2, 4}};
  for (const Vector3f& scale : scales) {
    SCOPED_TRACE(testing::Message() << "parent scale " << scale.X << ", " << scale.Y << ", "
                                    << scale.Z);
    Pointer<Node> parent = new Node();
    parent->SetLocalScale(scale);
    Pointer<DlodNode> node = new DlodNode();
    node->SetModelDistances({0, 10}, {10, 100});
    ThreeLeaves three;
    three.AddTo(*node);
    parent->SetChild(0, node.Get());
    parent->UpdateWorldState(0.0f);
    DrawFrom(parent.Get(), Vector3f(0, 30, 0));
    EXPECT_EQ(node->GetActiveChild(), 0);
    DrawFrom(parent.Get(), Vector3f(0, 0, 50));
    EXPECT_EQ(node->GetActiveChild(), 1);
  }
}

TEST(DlodNodeTest, AChildWithoutAStoredBandIsNeverChosen) {
  // Two minimums, one maximum, three children: only child 0 has a whole band.
  StreamBuilder b;
  b.TopLevel();
  // The record holds three children with an active index of -1. The fields after it are the centre
  // (0, 0, 0), two minimums (0, 5) and one maximum (5).
  zel_test::NodeRecord(b, "ZelDlodNode", 1, {2, 3, 4}).Int32(-1);
  b.Float(0).Float(0).Float(0);
  b.Int32(2).Float(0).Float(5);
  b.Int32(1).Float(5);
  zel_test::LeafRecord(b, 2, "near");
  zel_test::LeafRecord(b, 3, "middle");
  zel_test::LeafRecord(b, 4, "far");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* node = static_cast<DlodNode*>(Object::CastTo(stream.GetTopLevel(0), DlodNode::TYPE));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetModelMinDistances(), (std::vector<float>{0, 5}));
  EXPECT_EQ(node->GetModelMaxDistances(), (std::vector<float>{5}));
  // The world squared list has one entry per child, three here, even though only two minimums were
  // stored.
  EXPECT_EQ(node->GetWorldMinSquared().size(), 3u);
  // Switch part 4 + centre 12 + 4 + 2 x 4 + 4 + 1 x 4.
  EXPECT_EQ(node->GetDiskSize(), node->Node::GetDiskSize() + 4 + 12 + 12 + 8);
  EXPECT_EQ(node->GetMemorySize(), node->Spatial::GetMemorySize() + 120 + 32 + 12);

  // At distance 1 from the centre, the camera is inside child 0's [0, 5).
  std::vector<TestLeaf*> near = DrawFrom(node, Vector3f(1, 0, 0));
  ASSERT_EQ(near.size(), 1u);
  EXPECT_STREQ(near[0]->GetName(), "near");
  // At distance 7 only child 1 has a minimum below the camera and it has no maximum. No band holds
  // 7, so nothing is drawn and the active index falls to -1.
  EXPECT_TRUE(DrawFrom(node, Vector3f(7, 0, 0)).empty());
  EXPECT_EQ(node->GetActiveChild(), -1);
  zel_test::ExpectRoundTrip({node});

  std::unique_ptr<TextTree> tree = node->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelDlodNode");
  // The level-of-detail node's base part is written as a switch node, which is nested as the
  // tree's first child.
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelSwitchNode", 0), 0u);
}

TEST(DlodNodeTest, ABandCountBeyondTheBlockFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelDlodNode", 1, {}).Int32(-1);
  // After the centre comes a band count of -3. The load must fail rather than read a list of that
  // length.
  b.Float(0).Float(0).Float(0).Int32(-3);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
}

TEST(BillboardNodeTest, TurnsItsChildrenTowardTheCamera) {
  Pointer<BillboardNode> node = new BillboardNode();
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetLocalTranslate(Vector3f(0, 0, 1));
  node->SetChild(0, leaf.Get());
  node->UpdateWorldState(2.0f);
  // The node's own update does not reach its children. The turn toward the camera is only known
  // during the draw.
  EXPECT_EQ(leaf->world_updates, 0) << "the children wait for the draw";

  struct Row {
    const char* name;
    Vector3f camera;
    Matrix3f world_rotate;
    Vector3f leaf_at;
  };
  // c = m.z / |m.xz|, s = m.x / |m.xz|; the leaf's offset (0, 0, 1) turns with the node.
  const Row rows[] = {
      {"camera on +X", Vector3f(5, 0, 0), Matrix3f(0, 0, 1, 0, 1, 0, -1, 0, 0), Vector3f(1, 0, 0)},
      {"camera on +Z", Vector3f(0, 3, 4), Matrix3f::IDENTITY, Vector3f(0, 0, 1)},
      {"camera on -Z", Vector3f(0, 0, -2), Matrix3f(-1, 0, 0, 0, 1, 0, 0, 0, -1),
       Vector3f(0, 0, -1)},
      {"camera at 45 degrees", Vector3f(3, 1, 3),
       Matrix3f(0.70710678f, 0, 0.70710678f, 0, 1, 0, -0.70710678f, 0, 0.70710678f),
       Vector3f(0.70710678f, 0, 0.70710678f)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DrawFrom(node.Get(), row.camera);
    zel_test::ExpectMatrix3Near(node->GetWorldRotate(), row.world_rotate);
    const Matrix4f& w = leaf->GetWorldTransform();
    zel_test::ExpectVectorNear(Vector3f(w.m[0][3], w.m[1][3], w.m[2][3]), row.leaf_at);
  }
  // The leaf carries the time 2 from the node's earlier update, even though it was only updated
  // during draws.
  EXPECT_EQ(leaf->GetTime(), 2.0f);

  // Straight above: no turn and no child update in that draw.
  const int updates = leaf->world_updates;
  // From (0, 9, 0), |m.xz| is 0, so c and s cannot be formed. The node stays unturned and its
  // children keep their last world state.
  std::vector<TestLeaf*> drawn = DrawFrom(node.Get(), Vector3f(0, 9, 0));
  EXPECT_EQ(leaf->world_updates, updates);
  EXPECT_EQ(node->GetWorldRotate(), Matrix3f::IDENTITY) << "the triple is computed anew";
  EXPECT_EQ(drawn, std::vector<TestLeaf*>{leaf.Get()}) << "the children are still drawn";
}

TEST(BillboardNodeTest, TurnsFromWhereItStandsUnderAMovedParent) {
  // The parent: moved to (10, 0, 0) and scaled by 2; the leaf one unit before the billboard.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10, 0, 0));
  parent->SetLocalScale(Vector3f(2, 2, 2));
  Pointer<BillboardNode> node = new BillboardNode();
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetLocalTranslate(Vector3f(0, 0, 1));
  node->SetChild(0, leaf.Get());
  parent->SetChild(0, node.Get());
  parent->UpdateWorldState(0.0f);

  struct Row {
    const char* name;
    Vector3f camera;
    Matrix3f world_rotate;
    Vector3f leaf_at;
  };
  // The billboard stands at (10, 0, 0). From (10, 0, 5) it needs no turn, and the leaf's offset
  // doubles to (10, 0, 2). From (15, 0, 0) it turns a quarter, and the leaf lands at 10 + 2 on X,
  // which is (12, 0, 0).
  const Row rows[] = {
      {"straight in front", Vector3f(10, 0, 5), Matrix3f::IDENTITY, Vector3f(10, 0, 2)},
      {"on its +X", Vector3f(15, 0, 0), Matrix3f(0, 0, 1, 0, 1, 0, -1, 0, 0), Vector3f(12, 0, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DrawFrom(parent.Get(), row.camera);
    zel_test::ExpectMatrix3Near(node->GetWorldRotate(), row.world_rotate);
    // Turning toward the camera replaces only the rotation. The parent's scale of 2 is kept.
    EXPECT_FLOAT_EQ(node->GetWorldScale(), 2.0f);
    const Matrix4f& w = leaf->GetWorldTransform();
    zel_test::ExpectVectorNear(Vector3f(w.m[0][3], w.m[1][3], w.m[2][3]), row.leaf_at);
    // The leaf's own triple agrees with where its frame puts it.
    zel_test::ExpectVectorNear(leaf->GetWorldTranslate(), row.leaf_at);
  }
}

TEST(BillboardNodeTest, TurnsOnTopOfATurnOfItsOwn) {
  // The billboard is turned a quarter about y, so its model +Z (where the leaf stands) starts
  // along world +X; every draw turns that axis toward the camera.
  Pointer<BillboardNode> node = new BillboardNode();
  // This quarter turn about Y is the node's local rotation, which each draw adds its camera turn
  // to.
  node->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 1, 0)));
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetLocalTranslate(Vector3f(0, 0, 1));
  node->SetChild(0, leaf.Get());
  node->UpdateWorldState(0.0f);

  struct Row {
    const char* name;
    Vector3f camera;
    Matrix3f world_rotate;
    Vector3f leaf_at;
  };
  // The camera in model space is the transposed quarter turn of its place: (5, 0, 0) is model
  // (0, 0, 5), no further turn; (0, 0, 5) is model (-5, 0, 0), a turn back by a quarter;
  // (0, 0, -4) is model (4, 0, 0), another quarter, half a turn in all.
  const Row rows[] = {
      {"camera on +X", {5, 0, 0}, Matrix3f(0, 0, 1, 0, 1, 0, -1, 0, 0), {1, 0, 0}},
      {"camera on +Z", {0, 0, 5}, Matrix3f::IDENTITY, {0, 0, 1}},
      {"camera on -Z", {0, 0, -4}, Matrix3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), {0, 0, -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DrawFrom(node.Get(), row.camera);
    // For the camera on +X the model camera lies on +Z, so the result is just the node's own
    // quarter turn.
    zel_test::ExpectMatrix3Near(node->GetWorldRotate(), row.world_rotate);
    const Matrix4f& w = leaf->GetWorldTransform();
    zel_test::ExpectVectorNear(Vector3f(w.m[0][3], w.m[1][3], w.m[2][3]), row.leaf_at);
    zel_test::ExpectVectorNear(leaf->GetWorldTranslate(), row.leaf_at);
  }
}

TEST(BillboardNodeTest, StoresNothingOfItsOwn) {
  Pointer<BillboardNode> node = new BillboardNode();
  node->SetChild(0, new TestLeaf());
  // A billboard writes nothing beyond its Node part.
  EXPECT_EQ(node->GetDiskSize(), node->Node::GetDiskSize());
  EXPECT_EQ(node->GetMemorySize(), node->Spatial::GetMemorySize() + 28 + 4);
  zel_test::ExpectRoundTrip({node.Get()});
  std::unique_ptr<TextTree> tree = node->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelBillboardNode");
  // The tree nests the Node part as its first child, as the switch node's tree does.
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelNode", 0), 0u);
}
