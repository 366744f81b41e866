#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::RecordingRenderer;
using zel_test::StreamBuilder;
using zel_test::TestLeaf;

namespace {

// Draws `root` once through a recording renderer with a camera; the leaves drawn, in order.
std::vector<TestLeaf*> DrawOnce(Spatial* root, std::vector<std::string>* operations = nullptr) {
  Pointer<RecordingRenderer> renderer = new RecordingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  zel_test::ClearDrawLog();
  renderer->DrawScene(root);
  renderer->SetCamera(nullptr);
  if (operations) *operations = renderer->Operations();
  return TestLeaf::draw_log;
}

bool Has(const std::vector<std::string>& operations, const std::string& name) {
  for (const std::string& o : operations) {
    if (o == name) return true;
  }
  return false;
}

// A root holding a plane leaf, an object leaf and the effect node, in that order.
template <class Effect>
struct Scene {
  Pointer<Node> root = new Node();
  Pointer<TestLeaf> plane = new TestLeaf();
  Pointer<TestLeaf> object = new TestLeaf();
  Pointer<Effect> effect = new Effect();
  Scene() {
    root->SetChild(0, plane.Get());
    root->SetChild(1, object.Get());
    root->SetChild(2, effect.Get());
  }
};

TEST(PlanarReflectionTest, RoundTripKeepsFieldsAndForceCullsWhatItLinks) {
  Scene<PlanarReflection> scene;
  scene.effect->SetPlane(scene.plane.Get());
  scene.effect->SetReflectedObject(scene.object.Get());
  scene.effect->Normal = {0, 1, 0};
  scene.effect->PointOnPlane = {1, 2, 3};
  scene.effect->StencilValue = 7;
  scene.effect->Reflectance = 0.25f;
  EXPECT_EQ(scene.effect->GetDiskSize() - scene.effect->Node::GetDiskSize(), 40);
  zel_test::ExpectRoundTrip({scene.root.Get()});

  SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({scene.root.Get()})));
  auto* root = static_cast<Node*>(loaded.GetTopLevel(0));
  auto* effect = static_cast<PlanarReflection*>(
      Object::CastTo(root->GetChild(2).Get(), PlanarReflection::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetPlane(), root->GetChild(0).Get());
  EXPECT_EQ(effect->GetReflectedObject(), root->GetChild(1).Get());
  EXPECT_EQ(effect->StencilValue, 7);
  EXPECT_EQ(effect->Reflectance, 0.25f);
  zel_test::ExpectVectorNear(effect->PointOnPlane, {1, 2, 3});
  EXPECT_TRUE(root->GetChild(0)->IsForceCulled());
  EXPECT_TRUE(root->GetChild(1)->IsForceCulled());
}

// The record after the Node part: normal, point on plane, stencil value, reflectance, then the
// ids of the plane and of the reflected object.
TEST(PlanarReflectionTest, RecordFromBytesInItsStoredOrder) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelPlanarReflection", 1, {});
  b.Float(0).Float(1).Float(0);  // normal
  b.Float(1).Float(2).Float(3);  // point on plane
  b.Int32(7);                    // stencil value
  b.Float(0.25f);                // reflectance
  b.UInt32(2).UInt32(3);         // plane, reflected object
  zel_test::LeafRecord(b, 2, "mirror");
  zel_test::LeafRecord(b, 3, "mirrored");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* effect =
      static_cast<PlanarReflection*>(Object::CastTo(stream.GetTopLevel(0), PlanarReflection::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Normal, Vector3f(0, 1, 0));
  EXPECT_EQ(effect->PointOnPlane, Vector3f(1, 2, 3));
  EXPECT_EQ(effect->StencilValue, 7);
  EXPECT_EQ(effect->Reflectance, 0.25f);
  ASSERT_NE(effect->GetPlane(), nullptr);
  ASSERT_NE(effect->GetReflectedObject(), nullptr);
  EXPECT_STREQ(effect->GetPlane()->GetName(), "mirror");
  EXPECT_STREQ(effect->GetReflectedObject()->GetName(), "mirrored");
  EXPECT_TRUE(effect->GetPlane()->IsForceCulled());
  EXPECT_TRUE(effect->GetReflectedObject()->IsForceCulled());
  EXPECT_EQ(effect->GetDiskSize(), effect->Node::GetDiskSize() + 40);
  // Written back, the block is the one made by hand.
  EXPECT_EQ(zel_test::SaveObjects({effect}), b.bytes);
}

// The shadow's record: normal, point on plane, stencil value, then the ids of the plane, the
// caster and the light.
TEST(PlanarShadowTest, RecordFromBytesInItsStoredOrder) {
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelPlanarShadow", 1, {});
  b.Float(0).Float(0).Float(1);  // normal
  b.Float(4).Float(5).Float(6);  // point on plane
  b.Int32(3);                    // stencil value
  b.UInt32(2).UInt32(3).UInt32(4);
  zel_test::LeafRecord(b, 2, "floor");
  zel_test::LeafRecord(b, 3, "statue");
  zel_test::DirectionalLightRecord(b, 4, "sun");
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* effect =
      static_cast<PlanarShadow*>(Object::CastTo(stream.GetTopLevel(0), PlanarShadow::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Normal, Vector3f(0, 0, 1));
  EXPECT_EQ(effect->PointOnPlane, Vector3f(4, 5, 6));
  EXPECT_EQ(effect->StencilValue, 3);
  ASSERT_NE(effect->GetPlane(), nullptr);
  ASSERT_NE(effect->GetCaster(), nullptr);
  ASSERT_NE(effect->GetLight(), nullptr);
  EXPECT_STREQ(effect->GetPlane()->GetName(), "floor");
  EXPECT_STREQ(effect->GetCaster()->GetName(), "statue");
  EXPECT_STREQ(effect->GetLight()->GetName(), "sun");
  EXPECT_TRUE(effect->GetPlane()->IsForceCulled());
  EXPECT_TRUE(effect->GetCaster()->IsForceCulled());
  EXPECT_EQ(effect->GetDiskSize(), effect->Node::GetDiskSize() + 40);
  EXPECT_EQ(zel_test::SaveObjects({effect}), b.bytes);
}

TEST(PlanarShadowTest, RoundTripKeepsTheLight) {
  Scene<PlanarShadow> scene;
  Pointer<DirectionalLight> light = new DirectionalLight();
  scene.effect->SetPlane(scene.plane.Get());
  scene.effect->SetCaster(scene.object.Get());
  scene.effect->SetLight(light.Get());
  scene.effect->StencilValue = 3;
  EXPECT_EQ(scene.effect->GetDiskSize() - scene.effect->Node::GetDiskSize(), 40);
  zel_test::ExpectRoundTrip({scene.root.Get()});
}

TEST(PlanarReflectionTest, LinkedObjectsAreDrawnOnlyByTheRendererPass) {
  Scene<PlanarReflection> scene;
  scene.effect->SetPlane(scene.plane.Get());
  scene.effect->SetReflectedObject(scene.object.Get());
  std::vector<std::string> operations;
  EXPECT_TRUE(DrawOnce(scene.root.Get(), &operations).empty());
  EXPECT_TRUE(Has(operations, "DrawPlanarReflection"));
  EXPECT_TRUE(scene.plane->IsForceCulled());
  EXPECT_TRUE(scene.object->IsForceCulled());
}

// Which way each node draws for the references it has; both objects are culled again after.
TEST(PlanarNodesTest, DrawFallsBackByWhatIsMissing) {
  enum Light { NONE, AMBIENT, DIRECTIONAL };
  struct Case {
    bool shadow;
    bool plane;
    Light light;
    int leaves_drawn;  // 1: object only, 2: plane then object
    const char* pass;  // renderer pass expected, or null
  };
  const Case cases[] = {
      {false, false, NONE, 1, nullptr},
      {false, true, NONE, 0, "DrawPlanarReflection"},
      {true, false, DIRECTIONAL, 1, nullptr},
      {true, true, NONE, 2, nullptr},
      {true, true, AMBIENT, 2, nullptr},
      {true, true, DIRECTIONAL, 0, "DrawPlanarShadow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow << " plane " << c.plane
                                      << " light " << c.light);
    Pointer<Node> root = new Node();
    Pointer<TestLeaf> plane = new TestLeaf();
    Pointer<TestLeaf> object = new TestLeaf();
    // A plane no node holds would be drawn by the root itself.
    if (c.plane) root->SetChild(0, plane.Get());
    root->SetChild(1, object.Get());
    if (c.shadow) {
      Pointer<PlanarShadow> node = new PlanarShadow();
      root->SetChild(2, node.Get());
      if (c.plane) node->SetPlane(plane.Get());
      node->SetCaster(object.Get());
      if (c.light == AMBIENT) node->SetLight(new AmbientLight());
      if (c.light == DIRECTIONAL) node->SetLight(new DirectionalLight());
    } else {
      Pointer<PlanarReflection> node = new PlanarReflection();
      root->SetChild(2, node.Get());
      if (c.plane) node->SetPlane(plane.Get());
      node->SetReflectedObject(object.Get());
    }
    std::vector<std::string> operations;
    const std::vector<TestLeaf*> drawn = DrawOnce(root.Get(), &operations);
    std::vector<TestLeaf*> expected;
    if (c.leaves_drawn == 2) expected.push_back(plane.Get());
    if (c.leaves_drawn >= 1) expected.push_back(object.Get());
    EXPECT_EQ(drawn, expected);
    if (c.pass) {
      EXPECT_TRUE(Has(operations, c.pass));
    }
    EXPECT_FALSE(Has(operations, "DrawPlanarShadow") && c.pass == nullptr);
    EXPECT_TRUE(object->IsForceCulled());
    if (c.plane) {
      EXPECT_TRUE(plane->IsForceCulled());
    }
  }
}

TEST(PlanarReflectionTest, RefusesItselfAndItsAncestors) {
  Pointer<Node> grandparent = new Node();
  Pointer<Node> parent = new Node();
  Pointer<PlanarReflection> node = new PlanarReflection();
  grandparent->SetChild(0, parent.Get());
  parent->SetChild(0, node.Get());
  for (Spatial* s : {static_cast<Spatial*>(node.Get()), static_cast<Spatial*>(parent.Get()),
                     static_cast<Spatial*>(grandparent.Get())}) {
    EXPECT_FALSE(node->SetPlane(s));
    EXPECT_FALSE(node->SetReflectedObject(s));
    EXPECT_EQ(node->GetPlane(), nullptr);
    EXPECT_EQ(node->GetReflectedObject(), nullptr);
    EXPECT_FALSE(s->IsForceCulled());
  }
}

TEST(PlanarShadowTest, CasterThatBecameAnAncestorIsDroppedAfterLoading) {
  Scene<PlanarShadow> scene;
  Pointer<Node> top = new Node();
  scene.effect->SetPlane(scene.plane.Get());
  ASSERT_TRUE(scene.effect->SetCaster(top.Get()));
  // Only now does the caster hold the node: drawing it would draw the node again.
  top->SetChild(0, scene.root.Get());
  SceneStream loaded;
  ASSERT_TRUE(zel_test::LoadBytes(loaded, zel_test::SaveObjects({top.Get()})));
  auto* top_again = static_cast<Node*>(loaded.GetTopLevel(0));
  auto* root = static_cast<Node*>(top_again->GetChild(0).Get());
  auto* shadow =
      static_cast<PlanarShadow*>(Object::CastTo(root->GetChild(2).Get(), PlanarShadow::TYPE));
  ASSERT_NE(shadow, nullptr);
  // Linking may run before the caster is known as an ancestor: the first world update lets
  // go of it and gives it its flag back.
  top_again->UpdateWorldState(0.0f);
  EXPECT_EQ(shadow->GetCaster(), nullptr);
  EXPECT_FALSE(top_again->IsForceCulled());
  EXPECT_EQ(shadow->GetPlane(), root->GetChild(0).Get());
  DrawOnce(top_again);  // ends
  // The graph made in code still holds its ancestor; cut the link so it can be freed.
  scene.effect->SetCaster(nullptr);
}

TEST(PlanarReflectionTest, NodesReflectingEachOtherStopDrawing) {
  Pointer<Node> root = new Node();
  Pointer<PlanarReflection> a = new PlanarReflection();
  Pointer<PlanarReflection> b = new PlanarReflection();
  Pointer<TestLeaf> leaf = new TestLeaf();
  Pointer<TestLeaf> mirror_a = new TestLeaf();
  Pointer<TestLeaf> mirror_b = new TestLeaf();
  root->SetChild(0, a.Get());
  root->SetChild(1, b.Get());
  b->SetChild(0, leaf.Get());
  ASSERT_TRUE(a->SetReflectedObject(b.Get()));
  ASSERT_TRUE(b->SetReflectedObject(a.Get()));
  // Each culls the other, so the root draws neither.
  EXPECT_TRUE(DrawOnce(root.Get()).empty());
  // Drawn itself, a's pass draws its mirror and b, whose pass draws its mirror and meets a while
  // a still draws: it stops there.
  a->SetPlane(mirror_a.Get());
  b->SetPlane(mirror_b.Get());
  Pointer<zel_test::PassDrawingRenderer> renderer = new zel_test::PassDrawingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  zel_test::ClearDrawLog();
  a->Draw(*renderer);
  renderer->SetCamera(nullptr);
  EXPECT_EQ(renderer->passes, (std::vector<const void*>{a.Get(), b.Get()}));
  EXPECT_FALSE(renderer->overflowed);
  // b's own child is not drawn: the node draws only what it references.
  EXPECT_EQ(TestLeaf::draw_log, (std::vector<TestLeaf*>{mirror_a.Get(), mirror_b.Get()}));
  EXPECT_TRUE(a->IsForceCulled());
  EXPECT_TRUE(b->IsForceCulled());
  // Counted links that hold each other free neither node: cut them.
  a->SetReflectedObject(nullptr);
  b->SetReflectedObject(nullptr);
}

TEST(PlanarReflectionTest, DestroyingGivesTheFlagsBackAndASharedPlaneStaysCulled) {
  Pointer<TestLeaf> plane = new TestLeaf();
  Pointer<TestLeaf> object = new TestLeaf();
  Pointer<PlanarReflection> first = new PlanarReflection();
  Pointer<PlanarReflection> second = new PlanarReflection();
  first->SetPlane(plane.Get());
  first->SetReflectedObject(object.Get());
  second->SetPlane(plane.Get());
  // The second took the first's flag as the plane's own.
  second = nullptr;
  EXPECT_TRUE(plane->IsForceCulled());
  first = nullptr;
  EXPECT_FALSE(plane->IsForceCulled());
  EXPECT_FALSE(object->IsForceCulled());
}

TEST(PlanarReflectionTest, WorldBoundIgnoresTheChildSlots) {
  Scene<PlanarReflection> scene;
  scene.effect->SetPlane(scene.plane.Get());
  scene.effect->SetReflectedObject(scene.object.Get());
  Pointer<TestLeaf> child = new TestLeaf();
  child->model_bound = Sphere{Vector3f(100, 0, 0), 1};
  scene.effect->SetChild(0, child.Get());
  scene.object->model_bound = Sphere{Vector3f(4, 0, 0), 1};
  scene.root->UpdateWorldState(0.0f);
  scene.root->UpdateWorldBound();
  const Sphere& bound = scene.effect->GetWorldBound();
  zel_test::ExpectVectorNear(bound.Centre, {2, 0, 0});
  EXPECT_NEAR(bound.Radius, 3.0f, 1e-5f);
}

}  // namespace

namespace {

// `count` reflection nodes without a plane, each reflecting the next, the last reflecting a
// named leaf; the first is the chain's top.
struct ReflectionChain {
  std::vector<Pointer<PlanarReflection>> nodes;
  Pointer<TestLeaf> leaf = new TestLeaf();
  explicit ReflectionChain(int32_t count) {
    leaf->SetName("end");
    for (int32_t i = 0; i < count; ++i) nodes.push_back(new PlanarReflection());
    for (int32_t i = 0; i + 1 < count; ++i) {
      nodes[static_cast<size_t>(i)]->SetReflectedObject(nodes[static_cast<size_t>(i + 1)].Get());
    }
    nodes.back()->SetReflectedObject(leaf.Get());
  }
  ~ReflectionChain() {
    for (const Pointer<PlanarReflection>& node : nodes) node->SetReflectedObject(nullptr);
  }
};

int32_t RegisteredFrom(Object* top) {
  SceneStream stream;
  stream.AddTopLevel(top);
  stream.RegisterTopLevel();
  return stream.GetRegisteredCount();
}

}  // namespace

TEST(PlanarReflectionTest, ChainsDrawWithinTheNestingLimitAndNoFurther) {
  // Each node without a plane draws what it reflects: a chain as long as the limit draws the
  // leaf once, one node more draws nothing.
  ReflectionChain within(DrawGuard::MAX_NESTING);
  EXPECT_EQ(DrawOnce(within.nodes[0].Get()), (std::vector<TestLeaf*>{within.leaf.Get()}));
  ReflectionChain beyond(DrawGuard::MAX_NESTING + 1);
  EXPECT_TRUE(DrawOnce(beyond.nodes[0].Get()).empty());
  // The limit counts the nodes drawing now, not those drawn before.
  EXPECT_EQ(DrawOnce(within.nodes[0].Get()), (std::vector<TestLeaf*>{within.leaf.Get()}));
}

TEST(PlanarReflectionTest, AChainOfAHundredThousandIsDrawnSearchedAndRegisteredInBoundedDepth) {
  // Every walk along the chain would recurse once a node: far past the stack.
  constexpr int32_t kNodes = 100000;
  ReflectionChain chain(kNodes);
  EXPECT_TRUE(DrawOnce(chain.nodes[0].Get()).empty());
  EXPECT_EQ(chain.nodes[0]->FindByName("end"), chain.leaf.Get());
  EXPECT_EQ(chain.nodes[0]->FindByName("none"), nullptr);
  std::vector<Object*> found;
  chain.nodes[0]->FindAllByName("end", found);
  EXPECT_EQ(found, (std::vector<Object*>{chain.leaf.Get()}));
  EXPECT_EQ(RegisteredFrom(chain.nodes[0].Get()), kNodes + 1);
}

TEST(PlanarReflectionTest, NodesReflectingEachOtherEndEverySearch) {
  Pointer<Node> root = new Node();
  Pointer<PlanarReflection> a = new PlanarReflection();
  Pointer<PlanarReflection> b = new PlanarReflection();
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetName("leaf");
  root->SetChild(0, a.Get());
  root->SetChild(1, b.Get());
  b->SetChild(0, leaf.Get());
  ASSERT_TRUE(a->SetReflectedObject(b.Get()));
  ASSERT_TRUE(b->SetReflectedObject(a.Get()));
  for (Object* start : {static_cast<Object*>(root.Get()), static_cast<Object*>(a.Get())}) {
    EXPECT_EQ(start->FindByName("none"), nullptr);
    EXPECT_EQ(start->FindByName("leaf"), leaf.Get());
    std::vector<Object*> found;
    start->FindAllByName("leaf", found);
    // Reached through the hierarchy and through both references: searched once.
    EXPECT_EQ(found, (std::vector<Object*>{leaf.Get()}));
  }
  EXPECT_EQ(RegisteredFrom(root.Get()), 4);
  a->SetReflectedObject(nullptr);
  b->SetReflectedObject(nullptr);
}

TEST(PlanarShadowTest, SearchesFollowTheCasterThenTheLightInOrder) {
  // The shadow's children first, then the caster, then the light, each object once.
  Pointer<Node> root = new Node();
  Pointer<PlanarShadow> shadow = new PlanarShadow();
  Pointer<Node> caster = new Node();
  Pointer<TestLeaf> child = new TestLeaf();
  Pointer<TestLeaf> in_caster = new TestLeaf();
  Pointer<DirectionalLight> light = new DirectionalLight();
  for (Object* o : {static_cast<Object*>(child.Get()), static_cast<Object*>(in_caster.Get()),
                    static_cast<Object*>(light.Get())}) {
    o->SetName("x");
  }
  root->SetChild(0, shadow.Get());
  shadow->SetChild(0, child.Get());
  caster->SetChild(0, in_caster.Get());
  ASSERT_TRUE(shadow->SetCaster(caster.Get()));
  shadow->SetLight(light.Get());
  EXPECT_EQ(root->FindByName("x"), child.Get());
  shadow->SetChild(0, nullptr);
  EXPECT_EQ(root->FindByName("x"), in_caster.Get());
  std::vector<Object*> found;
  root->FindAllByName("x", found);
  EXPECT_EQ(found, (std::vector<Object*>{in_caster.Get(), light.Get()}));
}

TEST(PlanarReflectionTest, DeepHierarchiesBehindNestedReferencesStayWithinTheStack) {
  // Each reflection node reflects a hierarchy as deep as the limit allows, whose deepest node
  // holds the next reflection node: every walk goes down MAX_NESTING full hierarchies.
  constexpr int32_t kLevels = Node::MAX_DEPTH - 1;
  std::vector<Pointer<PlanarReflection>> reflections;
  std::vector<Pointer<Node>> tops;
  for (int32_t r = 0; r < DrawGuard::MAX_NESTING; ++r) reflections.push_back(new PlanarReflection());
  Pointer<TestLeaf> leaf = new TestLeaf();
  leaf->SetName("bottom");
  for (int32_t r = 0; r < DrawGuard::MAX_NESTING; ++r) {
    Pointer<Node> top = new Node();
    Node* bottom = top.Get();
    for (int32_t i = 1; i < kLevels; ++i) {
      Pointer<Node> next = new Node();
      bottom->SetChild(0, next.Get());
      bottom = next.Get();
    }
    const bool last = r + 1 == DrawGuard::MAX_NESTING;
    Spatial* end = last ? static_cast<Spatial*>(leaf.Get())
                        : static_cast<Spatial*>(reflections[static_cast<size_t>(r + 1)].Get());
    ASSERT_EQ(bottom->SetChild(0, end).Get(), nullptr);
    ASSERT_EQ(end->GetParent(), bottom);
    ASSERT_TRUE(reflections[static_cast<size_t>(r)]->SetReflectedObject(top.Get()));
    tops.push_back(top);
  }
  EXPECT_EQ(DrawOnce(reflections[0].Get()), (std::vector<TestLeaf*>{leaf.Get()}));
  EXPECT_EQ(reflections[0]->FindByName("bottom"), leaf.Get());
  EXPECT_EQ(RegisteredFrom(reflections[0].Get()),
            DrawGuard::MAX_NESTING * (1 + kLevels) + 1);
  for (const Pointer<PlanarReflection>& r : reflections) r->SetReflectedObject(nullptr);
}
