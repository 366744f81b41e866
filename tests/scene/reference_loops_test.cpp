// Effect nodes whose counted references run in a loop (two bump, gloss or reflection nodes
// holding each other, or bump, gloss and reflection in a ring): a loaded graph is freed whole
// when the graph and its loaded objects go.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/node.h"
#include "engine/scene/planar_reflection.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/spatial_leaf.h"

using namespace zel;
using zel_test::TestLeaf;

namespace {

// Points the effect node's reference at `object` (bump and gloss: the object, reflection: the
// reflected object); null breaks it again.
bool Refer(Spatial* node, Spatial* object) {
  if (auto* bump = static_cast<BumpMap*>(Object::CastTo(node, BumpMap::TYPE))) {
    return bump->SetObject(object);
  }
  if (auto* gloss = static_cast<GlossMap*>(Object::CastTo(node, GlossMap::TYPE))) {
    return gloss->SetObject(object);
  }
  auto* reflection = static_cast<PlanarReflection*>(Object::CastTo(node, PlanarReflection::TYPE));
  return reflection && reflection->SetReflectedObject(object);
}

struct Ring {
  const char* name;
  std::vector<std::function<Spatial*()>> make;
};

Spatial* NewBump() { return new BumpMap(); }
Spatial* NewGloss() { return new GlossMap(); }
Spatial* NewReflection() { return new PlanarReflection(); }

// The nodes of a ring, each referring to the next, the last to the first; each holds a leaf
// in its first child slot. Saved and cut again, so the graph made in code goes.
std::vector<uint8_t> SavedRing(const Ring& ring) {
  std::vector<Pointer<Node>> nodes;
  for (const auto& make : ring.make) {
    nodes.push_back(static_cast<Node*>(make()));
    nodes.back()->SetChild(0, new TestLeaf());
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_TRUE(Refer(nodes[i].Get(), nodes[(i + 1) % nodes.size()].Get()));
  }
  std::vector<uint8_t> bytes = zel_test::SaveObjects({nodes[0].Get()});
  for (const Pointer<Node>& node : nodes) Refer(node.Get(), nullptr);
  return bytes;
}

const Ring kRings[] = {
    {"two bump maps", {NewBump, NewBump}},
    {"two gloss maps", {NewGloss, NewGloss}},
    {"two reflections", {NewReflection, NewReflection}},
    {"bump, gloss and reflection", {NewBump, NewGloss, NewReflection}},
};

}  // namespace

TEST(ReferenceLoops, ALoadedRingIsFreedWithItsGraph) {
  for (const Ring& ring : kRings) {
    SCOPED_TRACE(ring.name);
    const int before = TestLeaf::live_count;
    const std::vector<uint8_t> bytes = SavedRing(ring);
    ASSERT_EQ(TestLeaf::live_count, before);
    {
      SceneStream stream;
      ASSERT_TRUE(zel_test::LoadBytes(stream, bytes));
      ASSERT_EQ(TestLeaf::live_count, before + static_cast<int>(ring.make.size()));
      // The ring is loaded whole: the first node refers to the second.
      auto* first = static_cast<Node*>(stream.GetTopLevel(0));
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(zel_test::SaveObjects({first}), bytes);
    }
    EXPECT_EQ(TestLeaf::live_count, before);
  }
}

TEST(ReferenceLoops, ANodeKeptPastItsLoadLosesOnlyTheLinkThatClosedTheRing) {
  // Against the rule, the first node outlives its load: the loop is cut all the same, so the
  // rest goes and the node is left with the one reference held here.
  for (const Ring& ring : kRings) {
    SCOPED_TRACE(ring.name);
    const int before = TestLeaf::live_count;
    Pointer<Node> kept;
    {
      SceneStream stream;
      ASSERT_TRUE(zel_test::LoadBytes(stream, SavedRing(ring)));
      kept = static_cast<Node*>(stream.GetTopLevel(0));
    }
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetReferenceCount(), 1);
    EXPECT_EQ(TestLeaf::live_count, before + 1);
    kept = nullptr;
    EXPECT_EQ(TestLeaf::live_count, before);
  }
}

TEST(ReferenceLoops, ReferencesOutsideALoopStayWhenTheLoadGoes) {
  // A reflection whose object is a plain leaf closes no loop: kept past the load (against the
  // rule) it still reflects its object.
  Pointer<Node> root = new Node();
  Pointer<PlanarReflection> reflection = new PlanarReflection();
  Pointer<TestLeaf> leaf = new TestLeaf();
  root->SetChild(0, reflection.Get());
  root->SetChild(1, leaf.Get());
  ASSERT_TRUE(reflection->SetReflectedObject(leaf.Get()));
  const std::vector<uint8_t> bytes = zel_test::SaveObjects({root.Get()});
  Pointer<Node> kept;
  {
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, bytes));
    kept = static_cast<Node*>(stream.GetTopLevel(0));
  }
  auto* loaded = static_cast<PlanarReflection*>(kept->GetChild(0).Get());
  EXPECT_EQ(loaded->GetReflectedObject(), kept->GetChild(1).Get());
}
