// Long controller and effect chains, the registration order through chains, and the lifetime
// of what a load created.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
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

constexpr int kChain = 300000;

int LiveCount() { return TestController::live_count + TestEffect::live_count + TestNode::live_count; }

bool Load(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

StreamBuilder& ControllerRecord(StreamBuilder& b, uint32_t stored_id, const std::string& name,
                                uint32_t object_id, uint32_t next_id, uint32_t own_controllers = 0) {
  b.ObjectPart("ZelTestController", stored_id, name, 0, static_cast<int32_t>(stored_id), own_controllers);
  return b.ControllerPart(0, 0.0f, 1.0f, 0.0f, 1.0f, 1, object_id, next_id);
}

StreamBuilder& NodeRecord(StreamBuilder& b, uint32_t stored_id, const std::string& name,
                          uint32_t controller_id) {
  b.ObjectPart("ZelTestNode", stored_id, name, 0, static_cast<int32_t>(stored_id), controller_id);
  return b.Int32(0).Int32(0).UInt32(0);
}

}  // namespace

TEST(Chains, HooksOfTheSceneLibraryAreInstalled) {
  EXPECT_TRUE(Object::HasNextControllerLink());
  EXPECT_TRUE(SceneStream::HasLinkCheck());
}

TEST(Chains, LongControllerListIsSearchedUpdatedAndFreedWithoutDeepStack) {
  const int before = LiveCount();
  {
    Pointer<TestNode> node(new TestNode());
    node->SetName("node");
    std::vector<TestController*> all;
    Pointer<TestController> head(new TestController());
    all.push_back(head.Get());
    for (int i = 1; i < kChain; ++i) {
      Pointer<TestController> next(new TestController());
      ASSERT_TRUE(all.back()->SetNext(next.Get()));
      all.push_back(next.Get());
    }
    for (TestController* c : all) c->SetObject(node.Get());
    all.back()->SetName("last");
    ASSERT_TRUE(node->SetControllers(head.Get()));
    head = nullptr;
    EXPECT_EQ(all.front()->FindByName("last"), all.back());
    std::vector<Object*> found;
    all.front()->FindAllByName("last", found);
    EXPECT_EQ(found, std::vector<Object*>{all.back()});
    TestController::update_log.clear();
    Controller::UpdateAll(node->GetControllers(), 1.0f);
    EXPECT_EQ(TestController::update_log.size(), static_cast<size_t>(kChain));
    TestController::update_log.clear();

    // Registration walks the chain as well: every controller once, in list order.
    SceneStream stream;
    stream.AddTopLevel(node.Get());
    stream.RegisterTopLevel();
    ASSERT_EQ(stream.GetRegisteredCount(), kChain + 1);
    EXPECT_EQ(stream.GetRegistered(1), all.front());
    EXPECT_EQ(stream.GetRegistered(kChain), all.back());
    stream.ClearRegistered();
  }
  EXPECT_EQ(LiveCount(), before);
}

TEST(Chains, ControllersControllingControllersAreSearchedWithoutDeepStack) {
  // Each controller controls the one after it, and the last one carries the name: a recursive
  // search would nest once per controller.
  const int before = LiveCount();
  {
    std::vector<Pointer<TestController>> all;
    for (int i = 0; i < kChain; ++i) all.emplace_back(new TestController());
    for (int i = 0; i + 1 < kChain; ++i) all[i]->SetObject(all[i + 1].Get());
    all.back()->SetName("deep");
    EXPECT_EQ(all.front()->FindByName("deep"), all.back().Get());
    std::vector<Object*> found;
    all.front()->FindAllByName("deep", found);
    EXPECT_EQ(found.size(), 1u);
    SceneStream stream;
    stream.AddTopLevel(all.front().Get());
    stream.RegisterTopLevel();
    EXPECT_EQ(stream.GetRegisteredCount(), kChain);
    stream.ClearRegistered();
  }
  EXPECT_EQ(LiveCount(), before);
}

TEST(Chains, LongEffectChainIsSearchedAndFreedWithoutDeepStack) {
  const int before = LiveCount();
  {
    Pointer<TestNode> mesh(new TestNode());
    mesh->SetName("mesh");
    Pointer<TestEffect> head(new TestEffect());
    EffectState* tail = head.Get();
    for (int i = 1; i < kChain; ++i) {
      Pointer<TestEffect> next(new TestEffect());
      ASSERT_TRUE(tail->SetNext(next.Get()));
      tail = next.Get();
    }
    tail->SetTarget(mesh.Get());
    tail->SetName("last");
    EXPECT_EQ(head->FindByName("mesh"), mesh.Get());
    EXPECT_EQ(head->FindByName("last"), tail);
    std::vector<Object*> found;
    head->FindAllByName("mesh", found);
    EXPECT_EQ(found, std::vector<Object*>{mesh.Get()});
  }
  EXPECT_EQ(LiveCount(), before);
}

TEST(Chains, LongChainFromAStreamWithDescendingIdsLoadsInLinearTime) {
  // Descending ids make the link pass meet the chain from its end: a loop test per link that
  // walked the chain linked so far would cost the square of its length.
  const int before = LiveCount();
  {
    StreamBuilder b;
    b.TopLevel();
    NodeRecord(b, 0xFFFFFFFFu, "node", 0xFFFFFFFEu);
    // The last controller's next leads back to the first: that one link closes a loop and goes.
    for (uint32_t i = 0; i < kChain; ++i) {
      const uint32_t id = 0xFFFFFFFEu - i;
      const bool last = i + 1 == kChain;
      ControllerRecord(b, id, last ? "last" : "", 0xFFFFFFFFu, last ? 0xFFFFFFFEu : id - 1);
    }
    std::vector<uint8_t> block = b.bytes;
    SceneStream stream;
    ASSERT_TRUE(Load(stream, block));
    Object* node = stream.GetTopLevel(0);
    Controller* head = static_cast<Controller*>(Object::CastTo(node->GetControllers(), Controller::TYPE));
    ASSERT_NE(head, nullptr);
    Object* last = head->FindByName("last");
    ASSERT_NE(last, nullptr);
    int length = 0;
    for (Controller* c = head; c; c = c->GetNext()) ++length;
    EXPECT_EQ(length, kChain);
    stream.RegisterTopLevel();
    EXPECT_EQ(stream.GetRegisteredCount(), kChain + 1);
    stream.ClearRegistered();
  }
  EXPECT_EQ(LiveCount(), before);
}

TEST(Chains, RegistrationThroughChainsKeepsDepthFirstOrder) {
  // node heads c1; c1 -> c2 (next); c2 controls d1, whose own list is e1 and whose next is d2;
  // d2 controls the effect f1, which draws from mesh and chains to f2.
  StreamBuilder b;
  b.TopLevel();
  NodeRecord(b, 1, "node", 2);
  ControllerRecord(b, 2, "c1", 1, 3);
  ControllerRecord(b, 3, "c2", 4, 0);
  ControllerRecord(b, 4, "d1", 1, 5, 6);
  ControllerRecord(b, 5, "d2", 7, 0);
  ControllerRecord(b, 6, "e1", 4, 0);
  b.ObjectPart("ZelTestEffect", 7, "f1", 0, 7, 0).EffectPart(8, 9);
  NodeRecord(b, 8, "mesh", 0);
  b.ObjectPart("ZelTestEffect", 9, "f2", 0, 9, 0).EffectPart(8, 0);
  SceneStream stream;
  ASSERT_TRUE(Load(stream, b.bytes));
  stream.RegisterTopLevel();
  // Worked by hand from the recursive rule (self, controller list, first link, next link).
  const std::vector<std::string> expected = {"node", "c1", "c2", "d1", "e1", "d2", "f1", "mesh", "f2"};
  std::vector<std::string> order;
  for (int32_t i = 0; i < stream.GetRegisteredCount(); ++i) order.emplace_back(stream.GetRegistered(i)->GetName());
  EXPECT_EQ(order, expected);
  stream.ClearRegistered();
}

TEST(Chains, ObjectsThatOnlyRawLinksNameLiveWithTheGraph) {
  // A controller's object and an effect's target that nothing counts: the load's holder keeps
  // them for as long as the caller keeps the graph, whatever becomes of the stream.
  const int before = LiveCount();
  StreamBuilder b;
  b.TopLevel();
  NodeRecord(b, 1, "root", 2);
  ControllerRecord(b, 2, "ctl", 3, 0);
  NodeRecord(b, 3, "animated", 0);  // named only by the controller's raw link
  b.ObjectPart("ZelTestEffect", 4, "effect", 0, 4, 0).EffectPart(5, 0);
  NodeRecord(b, 5, "target", 0);  // named only by the effect's raw link
  b.TopLevel();
  NodeRecord(b, 6, "second root", 7);
  ControllerRecord(b, 7, "ctl2", 4, 0);  // controls the effect, which nothing counts either
  Pointer<Object> root;
  Pointer<Object> second;
  std::shared_ptr<LoadedObjects> objects;
  {
    SceneStream stream;
    ASSERT_TRUE(Load(stream, b.bytes));
    root = stream.GetTopLevel(0);
    second = stream.GetTopLevel(1);
    objects = stream.GetLoadedObjects();
  }
  EXPECT_EQ(LiveCount(), before + 7);
  Controller* ctl = static_cast<Controller*>(Object::CastTo(root->GetControllers(), Controller::TYPE));
  ASSERT_NE(ctl, nullptr);
  ASSERT_NE(ctl->GetObject(), nullptr);
  EXPECT_STREQ(ctl->GetObject()->GetName(), "animated");
  Controller* ctl2 = static_cast<Controller*>(Object::CastTo(second->GetControllers(), Controller::TYPE));
  ASSERT_NE(ctl2, nullptr);
  EffectState* effect = static_cast<EffectState*>(Object::CastTo(ctl2->GetObject(), EffectState::TYPE));
  ASSERT_NE(effect, nullptr);
  EXPECT_STREQ(effect->GetTarget()->GetName(), "target");
  EXPECT_EQ(ctl2->FindByName("target"), effect->GetTarget());
  root = nullptr;
  second = nullptr;
  EXPECT_EQ(LiveCount(), before + 7);
  objects.reset();
  EXPECT_EQ(LiveCount(), before);
}
