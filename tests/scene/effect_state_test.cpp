/*
 * Checks that effect states read from hand-built stream bytes link into a chain with shared draw
 * targets and update, draw, search, size, describe and re-save correctly. It also checks that
 * loops in the next and target links are cut on load. Each test compares live-instance counts of
 * the test types before and after a scope, so every object that loading or saving creates must be
 * freed when its stream and pointers go.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/test_node.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::StreamBuilder;
using zel_test::TestController;
using zel_test::TestEffect;
using zel_test::TestNode;

namespace {

// Reads the whole vector from offset 0; the size is narrowed to int32 because that is what
// LoadFromMemory takes.
bool Load(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

// The tests assert the result against null before using it, so an object that is not a TestEffect
// stops the test.
TestEffect* AsEffect(Object* o) {
  return static_cast<TestEffect*>(Object::CastTo(o, TestEffect::TYPE));
}

}  // namespace

TEST(EffectState, ChainLoadsAndReleasesInOrder) {
  int before = TestEffect::live_count + TestNode::live_count + TestController::live_count;
  {
    // Effects A -> B drawing from a mesh stand-in; B carries a PREPROCESS controller.
    StreamBuilder b;
    b.TopLevel();
    // EffectPart takes the target id and then the next id. A draws from the mesh (0x100) and links
    // on to B (0x300).
    b.ObjectPart("ZelTestEffect", 0x200, "A", 0, 1, 0).EffectPart(0x100, 0x300);
    // The last ObjectPart argument 0x400 links B to the controller below, whose ControllerPart
    // points back at 0x300.
    b.ObjectPart("ZelTestEffect", 0x300, "B", 0, 2, 0x400).EffectPart(0x100, 0);
    b.ObjectPart("ZelTestController", 0x400, "ctl", 0, 3, 0)
        .ControllerPart(0, 0, 10, 0, 1, Controller::PREPROCESS, 0x300, 0);
    // The mesh is written after the effects that name it, so links must be resolved once the whole
    // block is read, not as each part arrives.
    b.ObjectPart("ZelTestNode", 0x100, "mesh", 0, 4, 0).Int32(0).Int32(0).UInt32(0);
    SceneStream stream;
    ASSERT_TRUE(Load(stream, b.bytes));
    TestEffect* a = AsEffect(stream.GetTopLevel(0));
    ASSERT_NE(a, nullptr);
    TestEffect* second = AsEffect(a->GetNext());
    ASSERT_NE(second, nullptr);
    ASSERT_NE(a->GetTarget(), nullptr);
    EXPECT_STREQ(a->GetTarget()->GetName(), "mesh");
    EXPECT_EQ(second->GetTarget(), a->GetTarget());

    TestController::update_log.clear();
    // The loop walks the chain through GetNext. Only B carries a controller, so exactly one log
    // entry appears, holding the time 2.0.
    for (EffectState* e = a; e; e = e->GetNext()) EXPECT_TRUE(e->Update(2.0f));
    ASSERT_EQ(TestController::update_log.size(), 1u);  // the mode does not matter here
    EXPECT_EQ(TestController::update_log[0]->times, std::vector<float>{2.0f});
    EXPECT_TRUE(a->Initialize());
    EXPECT_TRUE(a->Draw());

    // A name is found through the target link as well as the next link.
    EXPECT_EQ(a->FindByName("mesh"), a->GetTarget());
    EXPECT_EQ(a->FindByName("B"), second);
    EXPECT_EQ(a->FindByName("nothing"), nullptr);
    EXPECT_EQ(a->GetDiskSize(), a->Object::GetDiskSize() + 8);
    EXPECT_EQ(a->GetMemorySize(), 76 + 2);

    std::unique_ptr<TextTree> tree = a->BuildTextTree(true);
    ASSERT_EQ(tree->GetStringCount(), 1);
    EXPECT_STREQ(tree->GetString(0), "ZelEffectState <A>");
    ASSERT_EQ(tree->GetChildCount(), 1);
    // The single child is the Object part's own tree, and its first string starts with the
    // object's type and name.
    EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelObject <A>", 0), 0u);

    // Saving writes the chain again in the same layout, byte for byte.
    std::vector<uint8_t> block;
    SceneStream out;
    out.AddTopLevel(a);
    ASSERT_TRUE(out.SaveToMemory(block));
    SceneStream again;
    ASSERT_TRUE(Load(again, block));
    std::vector<uint8_t> second_block;
    SceneStream out2;
    out2.AddTopLevel(again.GetTopLevel(0));
    ASSERT_TRUE(out2.SaveToMemory(second_block));
    EXPECT_EQ(block, second_block);
  }
  // Every effect, node and controller made inside the scope must be gone once the streams are
  // destroyed.
  EXPECT_EQ(TestEffect::live_count + TestNode::live_count + TestController::live_count, before);
}

TEST(EffectState, LoopsAreCutAndTargetsOfAnyKindAreKept) {
  int before = TestEffect::live_count;
  {
    StreamBuilder b;
    b.TopLevel();
    b.ObjectPart("ZelTestEffect", 1, "A", 0, 1, 0).EffectPart(2, 2);  // draws from an effect
    b.ObjectPart("ZelTestEffect", 2, "B", 0, 2, 0).EffectPart(0, 1);  // closes A -> B -> A
    b.TopLevel();
    b.ObjectPart("ZelTestEffect", 3, "C", 0, 3, 0).EffectPart(4, 0);  // C draws from D,
    b.ObjectPart("ZelTestEffect", 4, "D", 0, 4, 0).EffectPart(3, 0);  // D from C: a search loop
    SceneStream stream;
    ASSERT_TRUE(Load(stream, b.bytes));
    TestEffect* a = AsEffect(stream.GetTopLevel(0));
    ASSERT_NE(a, nullptr);
    TestEffect* second = AsEffect(a->GetNext());
    ASSERT_NE(second, nullptr);
    // The link A -> B is kept both as next and as target; only the next link back from B is
    // dropped.
    EXPECT_EQ(a->GetTarget(), second);  // the target's kind does not matter
    EXPECT_EQ(second->GetNext(), nullptr);  // the link that closed the loop went
    EXPECT_EQ(a->FindByName("nothing"), nullptr);  // terminates
    TestEffect* c = AsEffect(stream.GetTopLevel(1));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->GetTarget(), nullptr);
    EXPECT_STREQ(c->GetTarget()->GetName(), "D");
    // D pointed back at C, and keeping that would make the target search circle. It is cut, so D
    // ends with no target.
    EXPECT_EQ(AsEffect(c->GetTarget())->GetTarget(), nullptr);
    EXPECT_EQ(c->FindByName("nothing"), nullptr);
  }
  EXPECT_EQ(TestEffect::live_count, before);
}
