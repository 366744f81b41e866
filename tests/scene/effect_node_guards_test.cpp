// The planar, bump and gloss nodes draw objects that live elsewhere in the scene. A chain of
// those references that leads back to a node, or a reference to a node's own ancestor, must not
// draw without end: each node stops when it is reached again while it draws, and lets go of an
// ancestor once the hierarchy stands.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "tests/scene/recording_renderer.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::PassDrawingRenderer;
using zel_test::TestLeaf;

namespace {

// Draws `node` itself (not through its parent) with a renderer whose passes draw what the
// nodes reference; the nodes whose pass ran, in order.
std::vector<const void*> PassesOf(Spatial& node, bool* overflowed = nullptr) {
  Pointer<PassDrawingRenderer> renderer = new PassDrawingRenderer();
  Pointer<Camera> camera = new Camera();
  renderer->SetCamera(camera.Get());
  node.Draw(*renderer);
  renderer->SetCamera(nullptr);
  if (overflowed) *overflowed = renderer->overflowed;
  return renderer->passes;
}

// A reflection that reflects a shadow whose caster is a bump map whose object is a gloss map
// whose object is the reflection again.
struct Ring {
  Pointer<TestLeaf> mirror = new TestLeaf();
  Pointer<TestLeaf> floor = new TestLeaf();
  Pointer<PlanarReflection> reflection = new PlanarReflection();
  Pointer<PlanarShadow> shadow = new PlanarShadow();
  Pointer<BumpMap> bump = new BumpMap();
  Pointer<GlossMap> gloss = new GlossMap();

  Ring() {
    EXPECT_TRUE(reflection->SetPlane(mirror.Get()));
    EXPECT_TRUE(reflection->SetReflectedObject(shadow.Get()));
    EXPECT_TRUE(shadow->SetPlane(floor.Get()));
    EXPECT_TRUE(shadow->SetCaster(bump.Get()));
    shadow->SetLight(new DirectionalLight());
    EXPECT_TRUE(bump->SetObject(gloss.Get()));
    EXPECT_TRUE(gloss->SetObject(reflection.Get()));
  }
  // Counted links that hold each other free none of the nodes: cut them.
  ~Ring() {
    reflection->SetReflectedObject(nullptr);
    shadow->SetCaster(nullptr);
    bump->SetObject(nullptr);
    gloss->SetObject(nullptr);
  }
  std::vector<Spatial*> Nodes() const {
    return {reflection.Get(), shadow.Get(), bump.Get(), gloss.Get()};
  }
};

TEST(EffectNodeGuards, AChainBackToTheNodeBeingDrawnStopsThere) {
  for (int start = 0; start < 4; ++start) {
    Ring ring;
    const std::vector<Spatial*> nodes = ring.Nodes();
    SCOPED_TRACE(std::string("from ") + nodes[start]->GetTypeRecord().GetName());
    // Each node's pass draws the next one; the fifth step meets the first node while it still
    // draws, and it stops: every pass runs once.
    std::vector<const void*> expected;
    for (int k = 0; k < 4; ++k) expected.push_back(nodes[(start + k) % 4]);
    bool overflowed = true;
    EXPECT_EQ(PassesOf(*nodes[start], &overflowed), expected);
    EXPECT_FALSE(overflowed);
    // Every object that a node holds is culled again for its own parent.
    for (Spatial* node : nodes) EXPECT_TRUE(node->IsForceCulled());
    EXPECT_TRUE(ring.mirror->IsForceCulled());
    EXPECT_TRUE(ring.floor->IsForceCulled());
  }
}

TEST(EffectNodeGuards, BumpAndGlossNodesWithoutAnObjectDrawNothing) {
  Pointer<BumpMap> bump = new BumpMap();
  Pointer<GlossMap> gloss = new GlossMap();
  bump->LightSource = new DirectionalLight();
  EXPECT_TRUE(PassesOf(*bump).empty());
  EXPECT_TRUE(PassesOf(*gloss).empty());
}

// A reference taken before the node's parents were known, which later turns out to be one of
// them: the first world update lets go of it and gives it its own flag back.
TEST(EffectNodeGuards, AReferenceThatBecameAnAncestorIsDroppedByTheWorldUpdate) {
  struct Case {
    const char* name;
    std::function<Pointer<Node>(Spatial* ancestor)> make;
    std::function<Spatial*(Node&)> reference;
  };
  const Case cases[] = {
      {"reflection plane",
       [](Spatial* a) {
         Pointer<PlanarReflection> n = new PlanarReflection();
         EXPECT_TRUE(n->SetPlane(a));
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<PlanarReflection&>(n).GetPlane(); }},
      {"reflected object",
       [](Spatial* a) {
         Pointer<PlanarReflection> n = new PlanarReflection();
         EXPECT_TRUE(n->SetReflectedObject(a));
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<PlanarReflection&>(n).GetReflectedObject(); }},
      {"shadow plane",
       [](Spatial* a) {
         Pointer<PlanarShadow> n = new PlanarShadow();
         EXPECT_TRUE(n->SetPlane(a));
         n->SetLight(new DirectionalLight());
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<PlanarShadow&>(n).GetPlane(); }},
      {"caster",
       [](Spatial* a) {
         Pointer<PlanarShadow> n = new PlanarShadow();
         EXPECT_TRUE(n->SetCaster(a));
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<PlanarShadow&>(n).GetCaster(); }},
      {"bump object",
       [](Spatial* a) {
         Pointer<BumpMap> n = new BumpMap();
         EXPECT_TRUE(n->SetObject(a));
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<BumpMap&>(n).GetObject(); }},
      {"gloss object",
       [](Spatial* a) {
         Pointer<GlossMap> n = new GlossMap();
         EXPECT_TRUE(n->SetObject(a));
         return Pointer<Node>(n.Get());
       },
       [](Node& n) { return static_cast<GlossMap&>(n).GetObject(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pointer<Node> top = new Node();
    Pointer<Node> middle = new Node();
    Pointer<Node> effect = c.make(top.Get());
    EXPECT_TRUE(top->IsForceCulled());
    top->SetChild(0, middle.Get());
    middle->SetChild(0, effect.Get());
    top->UpdateWorldState(0.0f);
    EXPECT_EQ(c.reference(*effect), nullptr);
    EXPECT_FALSE(top->IsForceCulled());
    // The scene draws again, once.
    Pointer<PassDrawingRenderer> renderer = new PassDrawingRenderer();
    Pointer<Camera> camera = new Camera();
    renderer->SetCamera(camera.Get());
    renderer->DrawScene(top.Get());
    renderer->SetCamera(nullptr);
    EXPECT_FALSE(renderer->overflowed);
    EXPECT_LE(renderer->passes.size(), 1u);
    // Whatever the outcome, no counted link may hold the top node.
    middle->SetChild(0, nullptr);
  }
}

}  // namespace
