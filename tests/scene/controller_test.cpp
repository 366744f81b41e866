/*
 * Checks Controller's mapping from application time to controller time, its initial values and
 * type records, and how controllers load from a stream, link into lists, update, search by name,
 * save back to the same bytes and print text trees. Records are written with StreamBuilder and
 * read through SceneStream; TestController, TestNode and TestEffect live counts are taken before a
 * scope and compared after it, which checks that everything a load or a hand-built list created is
 * freed. Several tests rely on the load's link pass cutting any link that would close a loop, the
 * one read last being cut.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/effect_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/test_node.h"
#include "tests/foundation/tree_dump.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::StreamBuilder;
using zel_test::TestController;
using zel_test::TestEffect;
using zel_test::TestNode;

namespace {

// Writes a ZelTestNode record whose controller list starts at controller_id (0 for none), followed
// by three zero fields read after the object part.
StreamBuilder& ControllerTestNodeRecord(StreamBuilder& b, uint32_t stored_id,
                                        const std::string& name, uint32_t controller_id) {
  b.ObjectPart("ZelTestNode", stored_id, name, 0, static_cast<int32_t>(stored_id), controller_id);
  return b.Int32(0).Int32(0).UInt32(0);
}

// Every controller written here gets the same timing: repeat 2, min time 1, max time 3, phase 0.5,
// frequency 2, in that order, as ListLoadsLinksAndUpdates reads them back, where repeat 2 loads as
// CYCLE.
StreamBuilder& ControllerTestRecord(StreamBuilder& b, uint32_t stored_id, const std::string& name,
                                    uint32_t object_id, uint32_t next_id, int32_t mode = 1,
                                    uint32_t own_controllers = 0) {
  b.ObjectPart("ZelTestController", stored_id, name, 0, static_cast<int32_t>(stored_id),
               own_controllers);
  return b.ControllerPart(2, 1.0f, 3.0f, 0.5f, 2.0f, mode, object_id, next_id);
}

// Loads the whole buffer from offset 0; the result is false when a record cannot be created, as
// AbstractControllerKeyFailsTheLoad shows.
bool LoadStream(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

// Gives null for an object that is not a TestController, so callers test the result before use.
TestController* AsTest(Object* o) {
  return static_cast<TestController*>(Object::CastTo(o, TestController::TYPE));
}

}  // namespace

// Worked cases over the range 1 to 3 (length 2). WRAP at t = 4: (4 - 1) mod 2 = 1, giving 2; at
// -0.5: -1.5 mod 2 = 0.5, giving 1.5. CYCLE counts whole ranges k = floor((t - 1) / 2): at t = 4,
// k = 1 is odd so it runs back from 3 by the remainder 1, giving 2; at t = 6, k = 2 is even and
// the remainder 1 gives 2; at t = 0.5, k = -1 and the remainder 1.5 gives 3 - 1.5 = 1.5.
TEST(Controller, TimeMapping) {
  struct Case {
    int32_t repeat;
    float min_time, max_time, frequency, phase, t, expected;
  } cases[] = {
      {Controller::CLAMP, 1, 3, 1, 0, 0, 1},
      {Controller::CLAMP, 1, 3, 1, 0, 2, 2},
      {Controller::CLAMP, 1, 3, 1, 0, 5, 3},
      {Controller::WRAP, 1, 3, 1, 0, 4, 2},
      {Controller::WRAP, 1, 3, 1, 0, -0.5f, 1.5f},
      {Controller::WRAP, 1, 3, 1, 0, 3, 1},
      {Controller::CYCLE, 1, 3, 1, 0, 4, 2},
      {Controller::CYCLE, 1, 3, 1, 0, 6, 2},
      {Controller::CYCLE, 1, 3, 1, 0, 3.5f, 2.5f},
      {Controller::CYCLE, 1, 3, 1, 0, 0.5f, 1.5f},  // k = -1: odd, runs backwards
      {7, 1, 3, 1, 0, 3.5f, 2.5f},                  // unknown repeat behaves as CYCLE
      {Controller::CLAMP, 0, 10, 2, 1, 1, 3},       // u = t * frequency + phase
      {Controller::WRAP, 0, 2, 2, 1, 1, 1},
      {Controller::WRAP, 2, 2, 1, 0, 5, 2},         // empty range: min time
      {Controller::CYCLE, 2, 2, 1, 0, -5, 2},
      {Controller::CYCLE, 3, 1, 1, 0, 7, 3},        // negative range: min time
      {Controller::CLAMP, 3, 1, 1, 0, 2, 3},        // CLAMP applies as written
      {Controller::CYCLE, 0, 1, 1, 0, 1e30f, 0},    // k beyond int range counts as even
  };
  for (const Case& c : cases) {
    Pointer<TestController> ctl(new TestController());
    ctl->SetRepeat(c.repeat);
    ctl->SetMinTime(c.min_time);
    ctl->SetMaxTime(c.max_time);
    ctl->SetFrequency(c.frequency);
    ctl->SetPhase(c.phase);
    // EXPECT_FLOAT_EQ allows a few units of rounding, so the wrap and cycle results need not be
    // bit-exact.
    EXPECT_FLOAT_EQ(ctl->ToControllerTime(c.t), c.expected)
        << "repeat " << c.repeat << " t " << c.t;
  }
}

// The disk size is 32 above Object's part, which fits the eight four-byte fields ControllerPart
// writes. The memory size grows by 4 for the name "abc", three characters plus a terminator.
TEST(Controller, InitialValues) {
  Pointer<TestController> ctl(new TestController());
  EXPECT_EQ(ctl->GetRepeat(), Controller::CLAMP);
  EXPECT_EQ(ctl->GetMode(), Controller::TRANSFORM);
  EXPECT_FLOAT_EQ(ctl->GetFrequency(), 1.0f);
  EXPECT_TRUE(ctl->IsActive());
  EXPECT_EQ(ctl->GetObject(), nullptr);
  EXPECT_EQ(ctl->GetNext(), nullptr);
  EXPECT_EQ(ctl->Object::GetDiskSize() + 32, ctl->GetDiskSize());
  EXPECT_EQ(ctl->GetMemorySize(), 100);
  ctl->SetName("abc");
  EXPECT_EQ(ctl->GetMemorySize(), 104);
}

// Base is read as a public field here, and the size check proves that two more rounds of
// registration add no key.
TEST(Controller, TypeRecordsAndCatalogue) {
  EXPECT_STREQ(Controller::TYPE.GetName(), "ZelController");
  EXPECT_EQ(Controller::TYPE.Base, &Object::TYPE);
  EXPECT_STREQ(EffectState::TYPE.GetName(), "ZelEffectState");
  EXPECT_EQ(EffectState::TYPE.Base, &Object::TYPE);
  size_t before = FactoryMap::Get()->size();
  // Each header registers its class again in every unit that includes it.
  for (int again = 0; again < 2; ++again) {
    Object::RegisterStreamFactory();
    Controller::RegisterStreamFactory();
    EffectState::RegisterStreamFactory();
  }
  EXPECT_EQ(FactoryMap::Get()->size(), before);
  SceneStream stream;
  for (const char* key : {"ZelObject", "ZelController", "ZelEffectState"}) {
    const FactoryEntry* entry = FactoryMap::Find(key);
    ASSERT_NE(entry, nullptr) << key;
    // The stream holds nothing; all three classes are abstract, so both creators give null.
    EXPECT_EQ(entry->CreateFromStream(stream), nullptr) << key;
    EXPECT_EQ(entry->DefaultCreator(), nullptr) << key;
  }
}

// The controller "second" is written before the node and "first", and the node's own id is named
// by controllers before and after its record. Both load, so links are resolved after all records
// are read, not in writing order.
TEST(Controller, ListLoadsLinksAndUpdates) {
  int before = TestController::live_count + TestNode::live_count;
  {
    StreamBuilder b;
    ControllerTestRecord(b, 0x30, "second", 0x10, 0, Controller::PREPROCESS);
    b.TopLevel();
    ControllerTestNodeRecord(b, 0x10, "node", 0x20);
    ControllerTestRecord(b, 0x20, "first", 0x10, 0x30);
    SceneStream stream;
    ASSERT_TRUE(LoadStream(stream, b.bytes));
    Object* node = stream.GetTopLevel(0);
    ASSERT_NE(node, nullptr);
    TestController* first = AsTest(node->GetControllers());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "first");
    EXPECT_EQ(first->GetObject(), node);
    EXPECT_EQ(first->GetRepeat(), Controller::CYCLE);
    EXPECT_FLOAT_EQ(first->GetMinTime(), 1.0f);
    EXPECT_FLOAT_EQ(first->GetMaxTime(), 3.0f);
    EXPECT_FLOAT_EQ(first->GetPhase(), 0.5f);
    EXPECT_FLOAT_EQ(first->GetFrequency(), 2.0f);
    TestController* second = AsTest(first->GetNext());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetMode(), Controller::PREPROCESS);
    // NextController agrees with GetNext: the last controller of the list has none.
    EXPECT_EQ(Object::NextController(second), nullptr);

    // Every controller of the list runs, whatever its mode.
    float slot = 0;
    // A TestController writes its controller time into the value its object registers under key
    // 1025. Both controllers target the node and run in list order, so slot ends with second's
    // value.
    node->AddKeyedValue(1025, &slot);
    TestController::update_log.clear();
    Controller::UpdateAll(node->GetControllers(), 1.25f);
    ASSERT_EQ(TestController::update_log.size(), 2u);
    EXPECT_EQ(TestController::update_log[0], first);
    EXPECT_EQ(TestController::update_log[1], second);
    EXPECT_FLOAT_EQ(slot, second->ToControllerTime(1.25f));

    // Name searches: self, then the controlled object, then the next controller.
    EXPECT_EQ(first->FindByName("node"), node);
    // Found through first's next link, not through the node.
    EXPECT_EQ(first->FindByName("second"), second);
    std::vector<Object*> found;
    first->FindAllByName("second", found);
    // FindAllByName lists each match once.
    EXPECT_EQ(found, std::vector<Object*>{second});

    // Track-controller search finds none: no track controller class is built in.
    EXPECT_EQ(Object::FindVantController(node, 1025), nullptr);
  }
  // The stream held the loaded objects, so leaving the scope frees them all.
  EXPECT_EQ(TestController::live_count + TestNode::live_count, before);
}

// Builds node -> a -> b by hand, saves it, loads it and saves again; the two byte buffers and the
// two text trees must match.
TEST(Controller, RoundTripAndTextTrees) {
  Pointer<TestNode> node(new TestNode());
  node->SetName("node");
  Pointer<TestController> a(new TestController());
  a->SetName("a");
  a->SetRepeat(Controller::WRAP);
  a->SetMaxTime(4.0f);
  a->SetObject(node.Get());
  Pointer<TestController> b(new TestController());
  b->SetMode(Controller::POSTPROCESS);
  b->SetObject(node.Get());
  ASSERT_TRUE(a->SetNext(b.Get()));
  ASSERT_TRUE(node->SetControllers(a.Get()));
  TestController* raw_a = a.Get();
  a = nullptr;  // the list holds them now, as it does after a load
  b = nullptr;

  std::vector<uint8_t> first;
  {
    SceneStream stream;
    stream.AddTopLevel(node.Get());
    ASSERT_TRUE(stream.SaveToMemory(first));
  }
  // The saved size is each object's disk size plus 13 bytes that belong to the stream itself, not
  // to any object.
  EXPECT_EQ(first.size(), static_cast<size_t>(13 + node->GetDiskSize() + raw_a->GetDiskSize() +
                                              raw_a->GetNext()->GetDiskSize()));
  Pointer<Object> loaded;
  {
    SceneStream stream;
    ASSERT_TRUE(LoadStream(stream, first));
    loaded = stream.GetTopLevel(0);
  }
  std::vector<uint8_t> second;
  {
    SceneStream stream;
    stream.AddTopLevel(loaded.Get());
    ASSERT_TRUE(stream.SaveToMemory(second));
  }
  // Equal bytes show that ids and links written from a loaded graph come out as they went in.
  EXPECT_EQ(first, second);

  std::unique_ptr<TextTree> original = node->BuildTextTree(true);
  std::unique_ptr<TextTree> reloaded = loaded->BuildTextTree(true);
  std::string text = zel_test::DumpTree(*original);
  EXPECT_EQ(text, zel_test::DumpTree(*reloaded));

  // The controller's own lines and the Object tree's controller group.
  std::unique_ptr<TextTree> tree = raw_a->BuildTextTree(true);
  // The controller tree has seven lines: a heading with the name in angle brackets, then each
  // float printed with six decimals, then mode and repeat by name.
  ASSERT_EQ(tree->GetStringCount(), 7);
  EXPECT_STREQ(tree->GetString(0), "ZelController <a>");
  EXPECT_STREQ(tree->GetString(1), "min time = 0.000000");
  EXPECT_STREQ(tree->GetString(2), "max time = 4.000000");
  EXPECT_STREQ(tree->GetString(3), "phase = 0.000000");
  EXPECT_STREQ(tree->GetString(4), "frequency = 1.000000");
  EXPECT_STREQ(tree->GetString(5), "mode = TRANSFORM");
  EXPECT_STREQ(tree->GetString(6), "repeat = WRAP");
  ASSERT_EQ(tree->GetChildCount(), 1);
  // The single child is the Object part, printed with its own heading.
  EXPECT_STREQ(tree->GetChild(0)->GetString(0), "ZelObject <a> [0.07kb]");

  // Calling Object's version gives only the Object part, whose one child groups the controllers of
  // the list in order.
  std::unique_ptr<TextTree> object_part = node->Object::BuildTextTree(true);
  ASSERT_EQ(object_part->GetChildCount(), 1);
  TextTree* group = object_part->GetChild(0);
  EXPECT_STREQ(group->GetString(0), "Controllers");
  ASSERT_EQ(group->GetChildCount(), 2);
  // rfind at position 0 is a prefix test, leaving the size suffix unchecked; b has no name, so its
  // heading has no angle brackets.
  EXPECT_EQ(std::string(group->GetChild(0)->GetString(0)).rfind("ZelController <a> [", 0), 0u);
  EXPECT_EQ(std::string(group->GetChild(1)->GetString(0)).rfind("ZelController [", 0), 0u);
}

// Each record tries to close a loop through next, through a controller's own list or through its
// object. Reading order decides which link goes: q -> p is cut because p -> q was read first, y's
// object is cut because x already controls y, and zz's object is cut because z's next already
// reaches zz. A next that is not a controller, as r's next node is, is dropped.
TEST(Controller, StreamLinksThatCloseALoopAreCut) {
  int before = TestController::live_count + TestNode::live_count;
  {
    StreamBuilder b;
    b.TopLevel();
    ControllerTestNodeRecord(b, 1, "node", 2);
    ControllerTestRecord(b, 2, "self", 1, 2);  // next is itself
    ControllerTestRecord(b, 3, "p", 1, 4);     // p -> q -> p
    ControllerTestRecord(b, 4, "q", 1, 3);
    ControllerTestRecord(b, 5, "r", 1, 1);        // next is not a controller
    ControllerTestRecord(b, 7, "t", 1, 0, 1, 7);  // heads its own controller list
    ControllerTestRecord(b, 8, "u", 1, 0, 1, 9);  // u's list: v, whose next is u
    ControllerTestRecord(b, 9, "v", 1, 8);
    ControllerTestRecord(b, 11, "w", 11, 0);  // controls itself
    ControllerTestRecord(b, 12, "x", 13, 0);  // x controls y, y controls x
    ControllerTestRecord(b, 13, "y", 12, 0);
    ControllerTestRecord(b, 14, "z", 1, 15);  // z's next controls z
    ControllerTestRecord(b, 15, "zz", 14, 0);
    b.TopLevel();
    ControllerTestNodeRecord(b, 10, "loop", 3);
    SceneStream stream;
    ASSERT_TRUE(LoadStream(stream, b.bytes));
    // Searches the loaded objects rather than the graph, because most of these controllers are
    // linked to nothing after the cuts.
    auto find = [&](const char* name) {
      for (int32_t i = 0; i < stream.GetLoadedObjects()->GetCount(); ++i) {
        Object* o = stream.GetLoadedObjects()->Get(i);
        if (o->GetName() && std::string(o->GetName()) == name) return AsTest(o);
      }
      return static_cast<TestController*>(nullptr);
    };
    Object* node = stream.GetTopLevel(0);
    // The node's head is "self", whose next to itself was cut.
    EXPECT_EQ(AsTest(node->GetControllers()), find("self"));
    // In reading order, the link that closes a loop last is the one cut.
    const struct {
      const char* name;
      const char* object;  // null: none
      const char* next;
      const char* head;
    } expected[] = {
        {"self", "node", nullptr, nullptr}, {"p", "node", "q", nullptr}, {"q", "node", nullptr, nullptr},
        {"r", "node", nullptr, nullptr},    {"t", "node", nullptr, nullptr}, {"u", "node", nullptr, "v"},
        {"v", "node", nullptr, nullptr},    {"w", nullptr, nullptr, nullptr}, {"x", "y", nullptr, nullptr},
        {"y", nullptr, nullptr, nullptr},   {"z", "node", "zz", nullptr},    {"zz", nullptr, nullptr, nullptr},
    };
    for (const auto& e : expected) {
      TestController* c = find(e.name);
      ASSERT_NE(c, nullptr) << e.name;
      auto name_of = [](Object* o) { return o ? std::string(o->GetName()) : std::string("-"); };
      EXPECT_EQ(name_of(c->GetObject()), e.object ? e.object : "-") << e.name;
      EXPECT_EQ(name_of(c->GetNext()), e.next ? e.next : "-") << e.name;
      EXPECT_EQ(name_of(c->GetControllers()), e.head ? e.head : "-") << e.name;
    }
    // Every search ends.
    for (const char* name : {"w", "x", "y", "z", "zz", "p"}) {
      // A search for an absent name must end, which only holds because the loops above were cut.
      EXPECT_EQ(find(name)->FindByName("nothing"), nullptr);
      std::vector<Object*> found;
      find(name)->FindAllByName(name, found);
      // The search from a controller finds that controller once, even where a kept link leads back
      // toward it.
      EXPECT_EQ(found.size(), 1u) << name;
    }
    // The second top-level heads p, so printing its tree walks p -> q and must stop at the cut
    // link.
    std::unique_ptr<TextTree> tree = stream.GetTopLevel(1)->BuildTextTree(true);
    zel_test::DumpTree(*tree);  // terminates
  }
  // Nothing formed a reference loop, so everything was freed with the stream.
  EXPECT_EQ(TestController::live_count + TestNode::live_count, before);
}

// A controller may control another controller or an effect, and a controller's own list may hold
// controllers that control it without forming a loop, since these links are kept.
TEST(Controller, ControllersMayControlControllersAndEffects) {
  int before = TestController::live_count + TestNode::live_count + TestEffect::live_count;
  {
    // A compound controller animates the node; its component (in the compound's own list)
    // controls the compound; a third controller animates an effect on the node.
    StreamBuilder b;
    b.TopLevel();
    ControllerTestNodeRecord(b, 0x10, "node", 0x20);
    ControllerTestRecord(b, 0x20, "compound", 0x10, 0x40, 1, 0x30);
    ControllerTestRecord(b, 0x30, "component", 0x20, 0);
    ControllerTestRecord(b, 0x40, "fade", 0x50, 0);
    b.ObjectPart("ZelTestEffect", 0x50, "effect", 0, 5, 0).EffectPart(0x10, 0);
    SceneStream stream;
    ASSERT_TRUE(LoadStream(stream, b.bytes));
    Object* node = stream.GetTopLevel(0);
    TestController* compound = AsTest(node->GetControllers());
    ASSERT_NE(compound, nullptr);
    TestController* component = AsTest(compound->GetControllers());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetObject(), compound);
    TestController* fade = AsTest(compound->GetNext());
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->GetObject(), nullptr);
    EXPECT_STREQ(fade->GetObject()->GetName(), "effect");
    EXPECT_TRUE(Object::DerivesFrom(fade->GetObject(), EffectState::TYPE));

    // The controllers write into fields of the controller and the effect they animate.
    float compound_field = 0;
    float effect_field = 0;
    compound->AddKeyedValue(1025, &compound_field);
    fade->GetObject()->AddKeyedValue(1025, &effect_field);
    // The compound's own list is updated by its own call; the node's list then updates compound
    // and fade.
    Controller::UpdateAll(compound->GetControllers(), 0.25f);
    Controller::UpdateAll(node->GetControllers(), 0.25f);
    EXPECT_FLOAT_EQ(compound_field, component->ToControllerTime(0.25f));
    EXPECT_FLOAT_EQ(effect_field, fade->ToControllerTime(0.25f));

    // The searches go through those links: component -> compound -> node, then fade -> effect.
    EXPECT_EQ(component->FindByName("node"), node);
    EXPECT_EQ(component->FindByName("effect"), fade->GetObject());
    std::vector<Object*> found;
    compound->FindAllByName("node", found);
    // The node is reached from the compound and again through the effect's target, yet is listed
    // once.
    EXPECT_EQ(found, std::vector<Object*>{node});  // reached twice (compound, effect), listed once

    // They are saved and load again to the same bytes.
    std::vector<uint8_t> first;
    // Saving from the loaded graph must give the same bytes as saving the graph loaded from them.
    SceneStream out;
    out.AddTopLevel(node);
    ASSERT_TRUE(out.SaveToMemory(first));
    SceneStream again;
    ASSERT_TRUE(LoadStream(again, first));
    TestController* reloaded = AsTest(again.GetTopLevel(0)->GetControllers());
    ASSERT_NE(reloaded, nullptr);
    ASSERT_NE(reloaded->GetControllers(), nullptr);
    // The component again controls its compound after the reload.
    EXPECT_EQ(AsTest(reloaded->GetControllers())->GetObject(), reloaded);
    std::vector<uint8_t> second;
    SceneStream out2;
    out2.AddTopLevel(again.GetTopLevel(0));
    ASSERT_TRUE(out2.SaveToMemory(second));
    EXPECT_EQ(first, second);
  }
  // The effect is counted too, since the fade controller's link to it is freed with the streams.
  EXPECT_EQ(TestController::live_count + TestNode::live_count + TestEffect::live_count, before);
}

// No record carries the id 0xDEAD, so c's object stays null. A search from c then finds only c
// itself, because the node is not reached through c.
TEST(Controller, UnresolvedObjectLinksAControllerWithoutObject) {
  StreamBuilder b;
  b.TopLevel();
  ControllerTestNodeRecord(b, 1, "node", 2);
  ControllerTestRecord(b, 2, "c", 0xDEAD, 0);
  SceneStream stream;
  ASSERT_TRUE(LoadStream(stream, b.bytes));
  TestController* c = AsTest(stream.GetTopLevel(0)->GetControllers());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetObject(), nullptr);
  EXPECT_EQ(c->FindByName("node"), nullptr);
  EXPECT_EQ(c->FindByName("c"), c);
}

// ZelController is abstract, so its creator gives null; the whole load then fails and no top-level
// object is kept.
TEST(Controller, AbstractControllerKeyFailsTheLoad) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelController", 1, "", 0, 1, 0).ControllerPart(0, 0, 0, 0, 1, 1, 0, 0);
  SceneStream stream;
  EXPECT_FALSE(LoadStream(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}
