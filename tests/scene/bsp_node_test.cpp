// BSP nodes and trees: the back-to-front order for the camera, the leaf that holds a point, the
// world plane, and their stream records and text trees.

#include "engine/scene/bsp_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/bsp_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/tri_mesh.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;

namespace {

// The meshes drawn when `root` is drawn directly for a camera at `location` looking along
// `direction` (unit length), in order.
std::vector<const void*> DrawnFrom(Spatial& root, const Vector3f& location,
                                   const Vector3f& direction) {
  // Each call builds its own recording renderer and camera, with the two middle frame vectors
  // fixed at x and y, so no state carries over between rows. The camera is taken off the renderer
  // before both are released. The result lists the argument of each DrawTriMesh call in recorded
  // order.
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  camera->SetFrame(location, Vector3f(1, 0, 0), Vector3f(0, 1, 0), direction);
  renderer->SetCamera(camera.Get());
  root.Draw(*renderer);
  renderer->SetCamera(nullptr);
  return renderer->ArgumentsOf("DrawTriMesh");
}

// A BSP node on the plane z = 0 with a mesh on each side and one in slot 1.
struct SplitScene {
  Pointer<BspNode> node = new BspNode();
  Pointer<TriMesh> positive = new TriMesh();
  Pointer<TriMesh> third = new TriMesh();
  Pointer<TriMesh> negative = new TriMesh();

  SplitScene() {
    node->SetModelPlane(Plane(Vector3f(0, 0, 1), 0.0f));
    node->SetChild(BspNode::POSITIVE_CHILD, positive.Get());
    node->SetChild(BspNode::THIRD_CHILD, third.Get());
    node->SetChild(BspNode::NEGATIVE_CHILD, negative.Get());
    // The world plane stays zero until the first update, so this update is what lets the drawing
    // tests see the plane z = 0.
    node->UpdateWorldState(0.0f);
  }
};

}  // namespace

TEST(BspNodeTest, DrawsTheFarSideFirstOnlyWhenTheViewSlopeReachesTheCornerValue) {
  SplitScene scene;
  // The default camera: near 1, window +-0.5, so the corner value is 1 / 1.5.
  const float k = Pointer<Camera>(new Camera())->GetCornerCosSquared();
  // The default window corner lies at (0.5, 0.5, 1), whose squared cosine with the view axis is 1
  // / (1 + 0.25 + 0.25) = 2/3.
  ASSERT_NEAR(k, 2.0f / 3.0f, 1e-6f);
  // across makes each grazing direction unit length (across² + k² = 1), so its slope toward the
  // plane is exactly k.
  const float across = std::sqrt(1.0f - k * k);
  const void* P = scene.positive.Get();
  const void* N = scene.negative.Get();
  struct Row {
    const char* name;
    Vector3f location;
    Vector3f direction;
    std::vector<const void*> drawn;
  };
  // From either side, the far side is drawn first and the near side second only when the view's
  // component toward the plane reaches k; otherwise only the camera's own side is drawn. A camera
  // on the plane follows the sign of the view's z, with zero counting as positive.
  const Row rows[] = {
      {"positive side, facing the plane", {0, 0, 5}, {0, 0, -1}, {N, P}},
      {"positive side, along the plane", {0, 0, 5}, {1, 0, 0}, {P}},
      {"positive side, facing away", {0, 0, 5}, {0, 0, 1}, {P}},
      {"positive side, grazing at the corner value", {0, 0, 5}, {across, 0, -k}, {N, P}},
      {"positive side, grazing just short of it", {0, 0, 5}, {across, 0, -(k - 0.01f)}, {P}},
      {"negative side, facing the plane", {0, 0, -5}, {0, 0, 1}, {P, N}},
      {"negative side, facing away", {0, 0, -5}, {0, 0, -1}, {N}},
      {"negative side, grazing at the corner value", {0, 0, -5}, {across, 0, k}, {P, N}},
      {"negative side, grazing just short of it", {0, 0, -5}, {across, 0, k - 0.01f}, {N}},
      {"on the plane, looking up: the positive rule", {0, 0, 0}, {0, 0, 1}, {P}},
      {"on the plane, looking along: the positive rule", {0, 0, 0}, {1, 0, 0}, {P}},
      {"on the plane, looking down: the negative rule", {0, 0, 0}, {0, 0, -1}, {N}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DrawnFrom(*scene.node, row.location, row.direction), row.drawn);
  }
}

TEST(BspNodeTest, DrawsChildrenDirectlyAndSkipsEmptySides) {
  SplitScene scene;
  // The BSP order draws its sides itself, past force-cull.
  scene.positive->SetForceCull(true);
  scene.negative->SetForceCull(true);
  EXPECT_EQ(DrawnFrom(*scene.node, {0, 0, 5}, {0, 0, -1}),
            (std::vector<const void*>{scene.negative.Get(), scene.positive.Get()}));

  scene.node->DetachChildAt(BspNode::NEGATIVE_CHILD);
  EXPECT_EQ(DrawnFrom(*scene.node, {0, 0, 5}, {0, 0, -1}),
            std::vector<const void*>{scene.positive.Get()});
  scene.node->DetachChildAt(BspNode::POSITIVE_CHILD);
  EXPECT_TRUE(DrawnFrom(*scene.node, {0, 0, 5}, {0, 0, -1}).empty()) << "slot 1 is never drawn";

  // Without a camera, no call reaches the renderer at all.
  Pointer<RecordingRenderer> without_camera = new RecordingRenderer();
  scene.node->Draw(*without_camera);
  EXPECT_TRUE(without_camera->calls.empty());
}

TEST(BspNodeTest, WorldPlaneFollowsTheNodesPlaceAndStartsAtZero) {
  Pointer<BspNode> node = new BspNode();
  node->SetModelPlane(Plane(Vector3f(0, 0, 1), 1.0f));
  EXPECT_EQ(node->GetWorldPlane(), Plane());

  node->UpdateWorldState(0.0f);
  EXPECT_EQ(node->GetWorldPlane(), node->GetModelPlane()) << "unplaced, the plane stays";

  // Under a parent moved to (0, -3, 4) and scaled by 2, the node turned a quarter about x,
  // which takes +z to -y: constant = 1 * 2 + (0, -1, 0) . (0, -3, 4) = 5.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(0, -3, 4));
  parent->SetLocalScale(Vector3f(2, 2, 2));
  // 1.5707964 is a quarter turn as a float.
  node->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(1, 0, 0)));
  parent->SetChild(0, node.Get());
  parent->UpdateWorldState(0.0f);
  // Compared within a tolerance because the quarter turn is not exact in floats.
  zel_test::ExpectVectorNear(node->GetWorldPlane().Normal, Vector3f(0, -1, 0));
  EXPECT_NEAR(node->GetWorldPlane().Constant, 5.0f, 1e-5f);
}

TEST(BspNodeTest, TheSidesAreThoseOfThePlaneWhereItStands) {
  // The plane z = 0 of the split scene, raised to z = 10 by a parent: a camera at z = 5 is
  // below it, on the negative side.
  SplitScene scene;
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(0, 0, 10));
  parent->SetChild(0, scene.node.Get());
  parent->UpdateWorldState(0.0f);
  const void* P = scene.positive.Get();
  const void* N = scene.negative.Get();
  // From z = 5 looking up, the camera faces the raised plane from its negative side, so positive
  // is drawn first and then negative; from z = 15 looking down, the order reverses.
  EXPECT_EQ(DrawnFrom(*scene.node, {0, 0, 5}, {0, 0, 1}), (std::vector<const void*>{P, N}));
  EXPECT_EQ(DrawnFrom(*scene.node, {0, 0, 15}, {0, 0, -1}), (std::vector<const void*>{N, P}));
}

TEST(BspNodeTest, ContainingNodeDescendsToTheLeafOfThePointsSide) {
  // root: z = 0; positive: a leaf (with something in slot 1); negative: x = 0 with only a
  // positive leaf; a third tree's positive side is a plain node.
  Pointer<BspNode> root = new BspNode();
  root->SetModelPlane(Plane(Vector3f(0, 0, 1), 0.0f));
  Pointer<BspNode> upper = new BspNode();
  upper->SetChild(BspNode::THIRD_CHILD, new TriMesh());
  Pointer<BspNode> lower = new BspNode();
  lower->SetModelPlane(Plane(Vector3f(1, 0, 0), 0.0f));
  Pointer<BspNode> lower_right = new BspNode();
  lower->SetChild(BspNode::POSITIVE_CHILD, lower_right.Get());
  root->SetChild(BspNode::POSITIVE_CHILD, upper.Get());
  root->SetChild(BspNode::NEGATIVE_CHILD, lower.Get());

  // Before the first update every plane is zero: every point goes to the positive side.
  EXPECT_EQ(root->GetContainingNode(Vector3f(3, 3, -3)), upper.Get());
  root->UpdateWorldState(0.0f);

  struct Row {
    const char* name;
    Vector3f point;
    BspNode* leaf;
  };
  // A point lying on a plane counts as positive, so both boundary rows go to the positive child;
  // lower's negative slot is empty, so a point left of x = 0 finds nothing.
  const Row rows[] = {
      {"above", {5, 5, 5}, upper.Get()},
      {"on the root plane", {-5, 0, 0}, upper.Get()},
      {"below, right", {2, 0, -1}, lower_right.Get()},
      {"below, on the inner plane", {0, 0, -1}, lower_right.Get()},
      {"below, left: an empty side", {-2, 0, -1}, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(root->GetContainingNode(row.point), row.leaf);
  }
  // upper has no positive or negative child and returns itself, even for a point far below the
  // root plane.
  EXPECT_EQ(upper->GetContainingNode(Vector3f(0, 0, -100)), upper.Get()) << "a leaf";

  // This node is never updated, so its plane is zero and every point goes to the positive side, a
  // plain Node, which yields null.
  Pointer<BspNode> plain_side = new BspNode();
  plain_side->SetChild(BspNode::POSITIVE_CHILD, new Node());
  plain_side->SetChild(BspNode::NEGATIVE_CHILD, new BspNode());
  EXPECT_EQ(plain_side->GetContainingNode(Vector3f(1, 1, 1)), nullptr)
      << "a side that is not a BSP node";
}

TEST(BspNodeTest, StreamRecordCarriesTheModelPlaneAlone) {
  StreamBuilder b;
  b.TopLevel();
  // The child ids come first, with only the first one set, which the load places on the positive
  // side; then the plane follows as normal x, y, z and constant.
  zel_test::NodeRecord(b, "ZelBspNode", 1, {2, 0, 0}).Float(0).Float(1).Float(0).Float(-2.5f);
  zel_test::LeafRecord(b, 2, "up");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* node = static_cast<BspNode*>(Object::CastTo(stream.GetTopLevel(0), BspNode::TYPE));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetModelPlane(), Plane(Vector3f(0, 1, 0), -2.5f));
  EXPECT_EQ(node->GetWorldPlane(), Plane()) << "the world plane is not stored";
  EXPECT_NE(node->GetPositiveChild(), nullptr);
  // The plane's four 4-byte floats add 16 bytes to the Node record.
  EXPECT_EQ(node->GetDiskSize(), node->Node::GetDiskSize() + 16);
  EXPECT_EQ(node->GetMemorySize(), node->Spatial::GetMemorySize() + 64 + 4 * 3);
  zel_test::ExpectRoundTrip({node});

  // A truncated plane fails the load.
  b.bytes.resize(b.bytes.size() - 2);
  SceneStream truncated;
  EXPECT_FALSE(zel_test::LoadBytes(truncated, b.bytes));
}

TEST(BspNodeTest, ConstructionGivesThreeSlotsAndNoGrowth) {
  Pointer<BspNode> node = new BspNode();
  // The node has exactly the three slots that the BSP child constants index, with a grow-by of
  // zero.
  EXPECT_EQ(node->GetQuantity(), 3);
  EXPECT_EQ(node->GetGrowBy(), 0);
  EXPECT_EQ(node->GetModelPlane(), Plane());
}

TEST(BspTreeTest, RecordIsTheBspNodesUnderItsOwnKey) {
  Pointer<BspNode> node = new BspNode();
  Pointer<BspTree> tree = new BspTree();
  // Both objects get the same name, id and plane, so their records can differ only in the key.
  for (BspNode* n : {node.Get(), static_cast<BspNode*>(tree.Get())}) {
    n->SetName("split");
    n->SetID(42);
    n->SetModelPlane(Plane(Vector3f(0.6f, 0.8f, 0), 7.0f));
  }
  std::vector<uint8_t> node_bytes = zel_test::SaveObjects({node.Get()});
  std::vector<uint8_t> tree_bytes = zel_test::SaveObjects({tree.Get()});
  // Both keys have ten letters: swapping the text must give the other block.
  const std::string node_key = "ZelBspNode";
  const std::string tree_key = "ZelBspTree";
  // Overwriting the key in place, at the same length, must reproduce the tree's bytes exactly, so
  // the tree writes nothing of its own.
  auto at = std::search(node_bytes.begin(), node_bytes.end(), node_key.begin(), node_key.end());
  ASSERT_NE(at, node_bytes.end());
  std::copy(tree_key.begin(), tree_key.end(), at);
  EXPECT_EQ(node_bytes, tree_bytes);

  SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, tree_bytes));
  ASSERT_NE(loaded.GetTopLevel(0), nullptr);
  // Loaded back, the object is a BspTree by its type record and still a BspNode by derivation.
  EXPECT_EQ(&loaded.GetTopLevel(0)->GetTypeRecord(), &BspTree::TYPE);
  EXPECT_TRUE(Object::DerivesFrom(loaded.GetTopLevel(0), BspNode::TYPE));
  zel_test::ExpectRoundTrip({tree.Get()});
}

TEST(BspTreeTest, TextTreesNestTheBaseLevels) {
  Pointer<BspTree> tree = new BspTree();
  std::unique_ptr<TextTree> text = tree->BuildTextTree(true);
  ASSERT_EQ(text->GetStringCount(), 1);
  EXPECT_STREQ(text->GetString(0), "ZelBspTree");
  ASSERT_EQ(text->GetChildCount(), 1);
  // rfind at position 0 tests for a prefix: the tree's single child is the BspNode level.
  EXPECT_EQ(std::string(text->GetChild(0)->GetString(0)).rfind("ZelBspNode", 0), 0u);

  // Called through BspNode, the text starts one level down, and its child is the Node level.
  std::unique_ptr<TextTree> node_text = tree->BspNode::BuildTextTree(true);
  ASSERT_EQ(node_text->GetStringCount(), 1);
  ASSERT_EQ(node_text->GetChildCount(), 1);
  EXPECT_EQ(std::string(node_text->GetChild(0)->GetString(0)).rfind("ZelNode", 0), 0u);
}
