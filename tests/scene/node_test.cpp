// Node: child slots, loops refused, the stream record (ids, empty slots, foreign types, old
// used counts), recursive passes, bounds, picking and the text tree.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/pick_hit.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"
#include "tests/scene/test_controllers.h"
#include "tests/temp_folder.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;
using zel_test::TestController;
using zel_test::TestLeaf;

namespace {

Node* AsNode(Object* o) { return static_cast<Node*>(Object::CastTo(o, Node::TYPE)); }

}  // namespace

TEST(NodeChildren, SetChildGrowsReplacesAndDetaches) {
  Pointer<Node> node = new Node(2, 4);
  Pointer<TestLeaf> x = new TestLeaf();
  Pointer<TestLeaf> y = new TestLeaf();
  EXPECT_EQ(node->SetChild(5, x.Get()).Get(), nullptr);
  EXPECT_EQ(node->GetQuantity(), 9);
  EXPECT_EQ(node->GetUsed(), 1);
  EXPECT_EQ(node->GetChild(5).Get(), x.Get());
  EXPECT_EQ(x->GetParent(), node.Get());
  EXPECT_EQ(node->GetChild(4).Get(), nullptr);
  EXPECT_EQ(node->GetChild(9).Get(), nullptr);
  EXPECT_EQ(node->GetChild(-1).Get(), nullptr);

  // Replacing hands back the old child with its parent cleared.
  Pointer<Spatial> old = node->SetChild(5, y.Get());
  EXPECT_EQ(old.Get(), x.Get());
  EXPECT_EQ(x->GetParent(), nullptr);
  EXPECT_EQ(y->GetParent(), node.Get());
  EXPECT_EQ(node->GetUsed(), 1);

  // A null child empties the slot.
  EXPECT_EQ(node->SetChild(5, nullptr).Get(), y.Get());
  EXPECT_EQ(y->GetParent(), nullptr);
  EXPECT_EQ(node->GetUsed(), 0);
  EXPECT_EQ(node->GetQuantity(), 9);

  node->SetChild(0, x.Get());
  EXPECT_EQ(node->DetachChildAt(0).Get(), x.Get());
  EXPECT_EQ(x->GetParent(), nullptr);
  EXPECT_EQ(node->DetachChildAt(0).Get(), nullptr);
  EXPECT_EQ(node->DetachChildAt(40).Get(), nullptr);
  EXPECT_EQ(node->GetUsed(), 0);

  // A null child past the end only grows the array (grow-by 4: to index + 4).
  EXPECT_EQ(node->SetChild(10, nullptr).Get(), nullptr);
  EXPECT_EQ(node->GetQuantity(), 14);
  EXPECT_EQ(node->GetUsed(), 0);
}

TEST(NodeChildren, RefusesItselfItsAncestorsAndChildrenOfOtherNodes) {
  Pointer<Node> root = new Node();
  Pointer<Node> middle = new Node();
  Pointer<Node> other = new Node();
  Pointer<TestLeaf> leaf = new TestLeaf();
  root->SetChild(0, middle.Get());
  middle->SetChild(0, leaf.Get());

  struct Row {
    const char* name;
    Node* parent;
    Spatial* child;
  };
  const Row rows[] = {
      {"itself", middle.Get(), middle.Get()},
      {"its parent", middle.Get(), root.Get()},
      {"a child of another node", other.Get(), leaf.Get()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int32_t quantity = row.parent->GetQuantity();
    const int32_t used = row.parent->GetUsed();
    EXPECT_EQ(row.parent->SetChild(1, row.child).Get(), nullptr);
    EXPECT_EQ(row.parent->GetChild(1).Get(), nullptr);
    EXPECT_EQ(row.parent->GetQuantity(), quantity);
    EXPECT_EQ(row.parent->GetUsed(), used);
  }
  EXPECT_EQ(leaf->GetParent(), middle.Get());
  EXPECT_EQ(root->GetParent(), nullptr);
  // Setting a child into the slot it already occupies changes nothing.
  EXPECT_EQ(middle->SetChild(0, leaf.Get()).Get(), leaf.Get());
  EXPECT_EQ(middle->GetUsed(), 1);
}

TEST(NodeStream, EmptySlotsKeepTheirPlaceAndEveryPassVisitsTheChildrenInOrder) {
  // Node 1 with slots (A, 0, B); A and B are leaves.
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelNode", 1, {2, 0, 3});
  zel_test::LeafRecord(b, 2, "A");
  zel_test::LeafRecord(b, 3, "B");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Node* node = AsNode(stream.GetTopLevel(0));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetQuantity(), 3);
  EXPECT_EQ(node->GetUsed(), 2);
  EXPECT_EQ(node->GetChild(1).Get(), nullptr);
  TestLeaf* a = static_cast<TestLeaf*>(node->GetChild(0).Get());
  TestLeaf* c = static_cast<TestLeaf*>(node->GetChild(2).Get());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->GetParent(), node);
  EXPECT_EQ(c->GetParent(), node);

  Pointer<TestController> pa = new TestController();
  pa->SetMode(Controller::POSTPROCESS);
  Pointer<TestController> pc = new TestController();
  pc->SetMode(Controller::POSTPROCESS);
  a->SetControllers(pa.Get());
  c->SetControllers(pc.Get());
  TestController::update_log.clear();
  node->UpdatePostprocessControllers(1.0f);
  EXPECT_EQ(TestController::update_log, (std::vector<TestController*>{pa.Get(), pc.Get()}));

  Spatial::UpdateRenderStates(node, nullptr);
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  zel_test::ClearDrawLog();
  renderer->DrawScene(node);
  EXPECT_EQ(TestLeaf::draw_log, (std::vector<TestLeaf*>{a, c}));
  renderer->SetCamera(nullptr);

  EXPECT_EQ(node->FindByName("B"), c);
  std::vector<Object*> found;
  node->FindAllByName("A", found);
  EXPECT_EQ(found, (std::vector<Object*>{a}));

  // Grow-by 4 + quantity 4 + 3 ids after the Spatial part.
  EXPECT_EQ(node->GetDiskSize(), node->Spatial::GetDiskSize() + 8 + 12);
  EXPECT_EQ(node->GetMemorySize(), node->Spatial::GetMemorySize() + 24 + 12);
  zel_test::ExpectRoundTrip({node});
}

TEST(NodeStream, LinksOfTheWrongClassLeaveTheSlotEmpty) {
  // Slot 0 names a camera, slot 1 a leaf.
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelNode", 1, {2, 3});
  b.ObjectPart("ZelCamera", 2, "cam", 0, 2, 0);
  b.Float(1).Float(2).Float(-0.5f).Float(0.5f).Float(0.5f).Float(-0.5f);
  b.Float(0).Float(1).Float(1).Float(0);
  for (int i = 0; i < 12; ++i) b.Float(0);
  b.Int32(0).Int32(0).Float(45).Float(10).Byte(0).Byte(2).Byte(0).Byte(0).Float(1).Float(2);
  zel_test::LeafRecord(b, 3, "leaf");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Node* node = AsNode(stream.GetTopLevel(0));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetChild(0).Get(), nullptr);
  ASSERT_NE(node->GetChild(1).Get(), nullptr);
  EXPECT_EQ(node->GetUsed(), 1);
  node->UpdateWorldState(0.0f);
  node->UpdateWorldBound();
}

TEST(NodeStream, StoredLoopsAreCutSoEveryPassEnds) {
  struct Row {
    const char* name;
    std::vector<uint32_t> first_children;
    std::vector<uint32_t> second_children;
  };
  const Row rows[] = {
      {"a node listing itself", {1}, {}},
      {"two nodes listing each other", {2}, {1}},
      {"a child listed by two nodes", {3}, {3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StreamBuilder b;
    b.TopLevel();
    zel_test::NodeRecord(b, "ZelNode", 1, row.first_children);
    b.TopLevel();
    zel_test::NodeRecord(b, "ZelNode", 2, row.second_children);
    zel_test::LeafRecord(b, 3, "leaf");
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
    for (int32_t i = 0; i < stream.GetTopLevelCount(); ++i) {
      Node* node = AsNode(stream.GetTopLevel(i));
      ASSERT_NE(node, nullptr);
      EXPECT_FALSE(node->IsSelfOrAncestor(nullptr));
      for (int32_t s = 0; s < node->GetQuantity(); ++s) {
        Pointer<Spatial> child = node->GetChild(s);
        if (child) {
          EXPECT_EQ(child->GetParent(), node);
        }
      }
      // These recurse through every child; a loop would never end.
      node->UpdateWorldState(0.0f);
      node->UpdateWorldBound();
      Spatial::UpdateRenderStates(node, nullptr);
      node->FindByName("none");
      std::unique_ptr<TextTree> tree = node->BuildTextTree(true);
    }
    std::vector<Object*> top;
    for (int32_t i = 0; i < stream.GetTopLevelCount(); ++i) top.push_back(stream.GetTopLevel(i));
    zel_test::SaveObjects(top);
  }
}

TEST(NodeStream, OldStreamsStoreAUsedCountThatIsIgnored) {
  // Version 1.00 has the used count (here a wrong 7) between grow-by and quantity.
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelNode", 1, "old", 0, 1, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  b.Int32(2).Int32(7).Int32(2).UInt32(2).UInt32(0);
  zel_test::LeafRecord(b, 2, "leaf");
  std::vector<uint8_t> file = StreamBuilder::Header("1.00");
  file.insert(file.end(), b.bytes.begin(), b.bytes.end());
  const test_files::TempFolder folder;
  const std::string path = folder / "node_v100.scene";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }
  SceneStream stream;
  ASSERT_TRUE(stream.LoadFile(path.c_str()));
  std::remove(path.c_str());
  Node* node = AsNode(stream.GetTopLevel(0));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetGrowBy(), 2);
  EXPECT_EQ(node->GetQuantity(), 2);
  EXPECT_EQ(node->GetUsed(), 1);
  EXPECT_NE(node->GetChild(0).Get(), nullptr);
}

TEST(NodeStream, AQuantityBeyondTheBlockFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelNode", 1, "", 0, 1, 0);
  zel_test::WriteSpatialPart(b, zel_test::SpatialPart());
  b.Int32(1).Int32(0x7FFFFFFF).UInt32(0);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, b.bytes));
}

TEST(NodeBound, UnitesChildrenAndKeepsItsBoundWithoutThem) {
  Pointer<Node> empty = new Node();
  empty->SetWorldBound(Sphere(Vector3f(1, 1, 1), 4));
  empty->UpdateWorldState(0.0f);
  empty->UpdateWorldBound();
  EXPECT_EQ(empty->GetWorldBound(), Sphere(Vector3f(1, 1, 1), 4));

  // Two unit leaves at x = -3 and x = 5 (slot 1 between them empty): x from -4 to 6.
  Pointer<Node> node = new Node(3, 1);
  Pointer<TestLeaf> left = new TestLeaf();
  Pointer<TestLeaf> right = new TestLeaf();
  left->SetLocalTranslate(Vector3f(-3, 0, 0));
  right->SetLocalTranslate(Vector3f(5, 0, 0));
  node->SetChild(0, left.Get());
  node->SetChild(2, right.Get());
  node->UpdateWorldState(0.0f);
  node->UpdateWorldBound();
  zel_test::ExpectVectorNear(node->GetWorldBound().Centre, Vector3f(1, 0, 0));
  EXPECT_NEAR(node->GetWorldBound().Radius, 5.0f, 1e-5f);
}

TEST(NodePick, PrunesByTheWorldBound) {
  Pointer<Node> node = new Node();
  Pointer<TestLeaf> leaf = new TestLeaf();
  node->SetChild(0, leaf.Get());
  node->UpdateWorldState(0.0f);
  node->UpdateWorldBound();
  // The leaf's bound is stale and large: only the node's own bound decides.
  leaf->SetWorldBound(Sphere(Vector3f(0, 0, 0), 100));
  struct Row {
    const char* name;
    Vector3f origin;
    Vector3f direction;
    size_t hits;
  };
  const Row rows[] = {
      {"towards the bound", Vector3f(0, 0, -10), Vector3f(0, 0, 1), 1},
      {"inside, pointing away", Vector3f(0, 0.5f, 0), Vector3f(0, 1, 0), 1},
      {"away from the bound", Vector3f(0, 0, -10), Vector3f(0, 0, -1), 0},
      {"passing beside it", Vector3f(3, 0, -10), Vector3f(0, 0, 1), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::unique_ptr<PickHit>> hits;
    node->Pick(row.origin, row.direction, hits);
    ASSERT_EQ(hits.size(), row.hits);
    if (!hits.empty()) {
      EXPECT_EQ(hits[0]->GetObject(), leaf.Get());
    }
  }
}

TEST(NodeLifetime, ThePickHitKeepsItsObjectAndTheNodeFreesItsChildren) {
  const int before = TestLeaf::live_count;
  std::unique_ptr<PickHit> hit;
  {
    Pointer<Node> node = new Node();
    node->SetChild(0, new TestLeaf());
    node->SetChild(1, new TestLeaf());
    hit = std::make_unique<PickHit>(node->GetChild(1).Get(), 2.0f);
  }
  EXPECT_EQ(TestLeaf::live_count, before + 1);
  ASSERT_NE(hit->GetObject(), nullptr);
  EXPECT_EQ(hit->GetObject()->GetParent(), nullptr);
  EXPECT_EQ(hit->GetT(), 2.0f);
  hit.reset();
  EXPECT_EQ(TestLeaf::live_count, before);
}

TEST(NodeText, ExpandedTreeCountsSlotsAndListsChildren) {
  Pointer<Node> node = new Node(3, 2);
  node->SetName("group");
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetName("leaf");
  node->SetChild(2, leaf.Get());
  std::unique_ptr<TextTree> tree = node->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 4);
  EXPECT_STREQ(tree->GetString(0), "ZelNode <group>");
  EXPECT_STREQ(tree->GetString(1), "quantity = 3");
  EXPECT_STREQ(tree->GetString(2), "used = 1");
  EXPECT_STREQ(tree->GetString(3), "grow by = 2");
  ASSERT_EQ(tree->GetChildCount(), 2);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelSpatial <group>", 0), 0u);
  // The test leaf has no tree of its own: its collapsed tree is its Spatial level's.
  EXPECT_EQ(std::string(tree->GetChild(1)->GetString(0)).rfind("ZelSpatial <leaf>", 0), 0u);
}

TEST(NodeChildren, HierarchiesDeeperThanTheLimitAreRefused) {
  // A chain of MAX_DEPTH nodes is accepted; a leaf below its last node is one level too many.
  std::vector<Pointer<Node>> chain;
  chain.push_back(new Node());
  for (int32_t i = 1; i < Node::MAX_DEPTH; ++i) {
    chain.push_back(new Node());
    ASSERT_EQ(chain[i - 1]->SetChild(0, chain[i].Get()).Get(), nullptr);
    ASSERT_EQ(chain[i]->GetParent(), chain[i - 1].Get()) << i;
  }
  EXPECT_EQ(chain.back()->GetDepth(), Node::MAX_DEPTH - 1);
  Pointer<TestLeaf> leaf = new TestLeaf();
  chain.back()->SetChild(0, leaf.Get());
  EXPECT_EQ(leaf->GetParent(), nullptr);
  chain[Node::MAX_DEPTH - 2]->SetChild(1, leaf.Get());
  EXPECT_EQ(leaf->GetParent(), chain[Node::MAX_DEPTH - 2].Get());

  // Hanging the whole chain under another node fails the same way, from the top.
  Pointer<Node> top = new Node();
  top->SetChild(0, chain[0].Get());
  EXPECT_EQ(chain[0]->GetParent(), nullptr);
}

TEST(NodeStream, ADeeplyNestedStreamLoadsWithinTheLimit) {
  // 3000 nodes, each the only child of the one before: the links past the limit are cut, and
  // every pass runs on what is left without running out of stack.
  constexpr uint32_t kCount = 3000;
  StreamBuilder b;
  b.TopLevel();
  for (uint32_t id = 1; id <= kCount; ++id) {
    zel_test::NodeRecord(b, "ZelNode", id, {id < kCount ? id + 1 : 0});
  }
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  Node* root = AsNode(stream.GetTopLevel(0));
  ASSERT_NE(root, nullptr);
  int32_t levels = 0;
  for (Pointer<Spatial> n = root; n; n = AsNode(n.Get())->GetChild(0)) ++levels;
  EXPECT_EQ(levels, Node::MAX_DEPTH);
  root->UpdateWorldState(0.0f);
  root->UpdateWorldBound();
  Spatial::UpdateRenderStates(root, nullptr);
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  renderer->DrawScene(root);
  renderer->SetCamera(nullptr);
  EXPECT_EQ(root->FindByName("none"), nullptr);
}

namespace {

// A leaf that counts how often anything asks for its class: the depth check asks each node it
// looks at.
class CountedLeaf : public TestLeaf {
 public:
  static int64_t type_queries;
  const TypeRecord& GetTypeRecord() const override {
    ++type_queries;
    return TestLeaf::GetTypeRecord();
  }

 protected:
  ~CountedLeaf() override = default;
};

int64_t CountedLeaf::type_queries = 0;

}  // namespace

TEST(NodeChildren, TheDepthCheckDoesNotWalkTheChildsWholeSubtreeAgain) {
  // 1000 leaves under one node, then 500 nodes stacked on top of it from below, as a stream
  // whose parents come after their children links them: each level is checked once, not the
  // leaves again at every level (which would be 500,000 looks).
  constexpr int32_t kLeaves = 1000;
  constexpr int32_t kLevels = 500;
  Pointer<Node> top = new Node();
  std::vector<Pointer<CountedLeaf>> leaves;
  for (int32_t i = 0; i < kLeaves; ++i) {
    leaves.push_back(new CountedLeaf());
    ASSERT_EQ(top->SetChild(i, leaves.back().Get()).Get(), nullptr);
  }
  CountedLeaf::type_queries = 0;
  for (int32_t i = 0; i < kLevels; ++i) {
    Pointer<Node> parent = new Node();
    parent->SetChild(0, top.Get());
    ASSERT_EQ(top->GetParent(), parent.Get()) << i;
    top = parent;
  }
  EXPECT_LE(CountedLeaf::type_queries, 2 * kLeaves);

  // The levels still count: the stack of 501 levels over its leaves fits under a chain of 522
  // nodes (1024 levels with the leaves) and not under 523.
  auto chain_of = [](int32_t length) {
    std::vector<Pointer<Node>> chain{new Node()};
    for (int32_t i = 1; i < length; ++i) {
      chain.push_back(new Node());
      chain[static_cast<size_t>(i - 1)]->SetChild(0, chain.back().Get());
    }
    return chain;
  };
  std::vector<Pointer<Node>> too_long = chain_of(Node::MAX_DEPTH - kLevels - 1);
  too_long.back()->SetChild(0, top.Get());
  EXPECT_EQ(top->GetParent(), nullptr);
  std::vector<Pointer<Node>> long_enough = chain_of(Node::MAX_DEPTH - kLevels - 2);
  long_enough.back()->SetChild(0, top.Get());
  EXPECT_EQ(top->GetParent(), long_enough.back().Get());
}

TEST(NodeChildren, ASubtreeThatLostItsDeepPartFitsWhereItsDepthNowAllows) {
  // A chain of 1000 nodes cut after its tenth: the ten left fit under a chain of 1014 nodes.
  std::vector<Pointer<Node>> chain{new Node()};
  for (int32_t i = 1; i < 1000; ++i) {
    chain.push_back(new Node());
    ASSERT_EQ(chain[static_cast<size_t>(i - 1)]->SetChild(0, chain.back().Get()).Get(), nullptr);
  }
  Pointer<Spatial> cut = chain[9]->DetachChildAt(0);
  ASSERT_EQ(cut.Get(), chain[10].Get());
  std::vector<Pointer<Node>> holder{new Node()};
  for (int32_t i = 1; i < Node::MAX_DEPTH - 10; ++i) {
    holder.push_back(new Node());
    holder[static_cast<size_t>(i - 1)]->SetChild(0, holder.back().Get());
  }
  holder.back()->SetChild(0, chain[0].Get());
  EXPECT_EQ(chain[0]->GetParent(), holder.back().Get());
  // One more level is refused.
  holder.back()->SetChild(0, nullptr);
  chain[9]->SetChild(0, new Node());
  holder.back()->SetChild(0, chain[0].Get());
  EXPECT_EQ(chain[0]->GetParent(), nullptr);
}
