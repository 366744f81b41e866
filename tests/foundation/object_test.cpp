/*
 * Unit tests for the foundation layer: type records and the derivation checks that walk them,
 * reference counting through Pointer, object ids, keyed values, names, sizes and the factory map.
 * Nodes are made through MakeNode, so each one starts with a single reference held by the returned
 * Pointer. TestNode::live_count is compared before and after, which shows that releases free every
 * object. Several tests change process-wide state (the id counter, hooks, factory entries) and put
 * it back before returning, because the other tests in the binary share it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "tests/foundation/test_node.h"

using namespace zel;
using zel_test::TestNode;

namespace {

// Records of a small made-up hierarchy: the derivation test follows Base, nothing else.
const TypeRecord kLeafRecord("Leaf", &TestNode::TYPE);
// Derives straight from Object, so it is a sibling of TestNode and is not in a TestNode's chain.
const TypeRecord kOtherRecord("Other", &Object::TYPE);

// The Pointer takes the first reference, so the node starts with a count of 1 and is deleted when
// the last Pointer lets go. A null name leaves the object unnamed.
Pointer<TestNode> MakeNode(const char* name = nullptr) {
  Pointer<TestNode> node(new TestNode());
  if (name) node->SetName(name);
  return node;
}

}  // namespace

TEST(TypeRecord, NameIsZelPrefixAndBaseIsStored) {
  EXPECT_STREQ(Object::TYPE.GetName(), "ZelObject");
  EXPECT_EQ(Object::TYPE.Base, nullptr);
  EXPECT_STREQ(TestNode::TYPE.GetName(), "ZelTestNode");
  EXPECT_EQ(TestNode::TYPE.Base, &Object::TYPE);
}

TEST(Object, DerivesFromFollowsTheRecordChain) {
  auto node = MakeNode();
  EXPECT_TRUE(Object::DerivesFrom(node.Get(), TestNode::TYPE));
  EXPECT_TRUE(Object::DerivesFrom(node.Get(), Object::TYPE));
  // Leaf derives from TestNode, not the other way round. The walk goes only from the object's own
  // record toward its bases, so a more derived record is not matched.
  EXPECT_FALSE(Object::DerivesFrom(node.Get(), kLeafRecord));
  EXPECT_FALSE(Object::DerivesFrom(node.Get(), kOtherRecord));
  // A null object derives from nothing.
  EXPECT_FALSE(Object::DerivesFrom(nullptr, Object::TYPE));
  // CastTo returns the same object when the derivation check passes and null when it fails.
  EXPECT_EQ(Object::CastTo(node.Get(), TestNode::TYPE), node.Get());
  EXPECT_EQ(Object::CastTo(node.Get(), kOtherRecord), nullptr);
  // The key form compares against the names of the records in the chain, here the Object base's
  // name.
  EXPECT_TRUE(Object::DerivesFromKey(node.Get(), "ZelObject"));
  EXPECT_FALSE(Object::DerivesFromKey(node.Get(), "ZelController"));
}

TEST(Object, FreshObjectHasItsInitialState) {
  auto node = MakeNode();
  // The count of 1 is the reference held by MakeNode's Pointer.
  EXPECT_EQ(node->GetReferenceCount(), 1);
  EXPECT_EQ(node->GetName(), nullptr);
  EXPECT_FALSE(node->GetHostLinked());
  EXPECT_EQ(node->GetControllers(), nullptr);
  // A new object gets a nonzero id.
  EXPECT_NE(node->GetID(), 0);
}

TEST(Object, NewObjectsGetDistinctIds) {
  std::set<int32_t> ids;
  // The nodes are kept in a vector so that every one stays alive while the ids are collected.
  std::vector<Pointer<TestNode>> nodes;
  for (int i = 0; i < 100; ++i) {
    nodes.push_back(MakeNode());
    ids.insert(nodes.back()->GetID());
  }
  EXPECT_EQ(ids.size(), 100u);
}

TEST(Pointer, FirstReferenceAndItsReleaseDeleteTheObject) {
  int before = TestNode::live_count;
  TestNode* raw = new TestNode();
  // Creating an object takes no reference; only the first Pointer does.
  EXPECT_EQ(raw->GetReferenceCount(), 0);
  EXPECT_EQ(TestNode::live_count, before + 1);  // nothing deletes an unreferenced object
  {
    Pointer<TestNode> a(raw);
    Pointer<TestNode> b = a;
    EXPECT_EQ(raw->GetReferenceCount(), 2);
    // Clearing one Pointer drops only its own reference. The object is deleted at the end of the
    // scope, when b releases the last one.
    a = nullptr;
    EXPECT_EQ(raw->GetReferenceCount(), 1);
  }
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(Pointer, AssigningTheHeldObjectKeepsTheCount) {
  auto node = MakeNode();
  Pointer<TestNode> other = node;
  // Assigning the raw pointer that is already held takes one reference and drops one, so the count
  // stays at 2.
  other = node.Get();
  EXPECT_EQ(node->GetReferenceCount(), 2);
  // Self-assignment through the copy operator, written through a reference as a deliberate
  // one is.
  const Pointer<TestNode>& same = other;
  other = same;
  EXPECT_EQ(node->GetReferenceCount(), 2);
}

TEST(Pointer, AssignmentTakesTheNewCountBeforeReleasingTheOld) {
  // The old object holds the only reference to the new one: releasing it first would free
  // the object that is about to be stored.
  int before = TestNode::live_count;
  Pointer<TestNode> holder = MakeNode();
  holder->children.push_back(MakeNode().Get());
  TestNode* child = static_cast<TestNode*>(holder->children[0].Get());
  // child is held only by holder's child list. Releasing holder's node deletes that node and its
  // list, so the reference to child must be taken first.
  holder = child;
  // After the assignment the Pointer is the child's only holder: its count is 1, and of the two
  // nodes made only the child is left.
  EXPECT_EQ(child->GetReferenceCount(), 1);
  EXPECT_EQ(TestNode::live_count, before + 1);
  holder = nullptr;
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(Object, KeyedValuesKeepTheFirstAddress) {
  auto node = MakeNode();
  int a = 0, b = 0;
  EXPECT_TRUE(node->AddKeyedValue(1025, &a));
  // A second add under the same key is refused, and the first address stays stored.
  EXPECT_FALSE(node->AddKeyedValue(1025, &b));
  EXPECT_EQ(node->GetKeyedValue(1025), &a);
  EXPECT_EQ(node->GetKeyedValue(7), nullptr);
  // RemoveKeyedValue returns how many entries it removed: 1, then 0 once the key is gone.
  EXPECT_EQ(node->RemoveKeyedValue(1025), 1);
  EXPECT_EQ(node->RemoveKeyedValue(1025), 0);
  EXPECT_EQ(node->GetKeyedValue(1025), nullptr);
}

TEST(Object, NamesAreCopiedAndCompared) {
  char buffer[] = "Box01";
  auto node = MakeNode();
  node->SetName(buffer);
  // Changing the caller's buffer after SetName leaves the name unchanged, so the object keeps its
  // own copy.
  buffer[0] = 'X';
  EXPECT_STREQ(node->GetName(), "Box01");
  EXPECT_EQ(node->FindByName("Box01"), node.Get());
  // The comparison is case-sensitive, and a null name matches nothing.
  EXPECT_EQ(node->FindByName("box01"), nullptr);
  EXPECT_EQ(node->FindByName(nullptr), nullptr);
  std::vector<Object*> found;
  // FindAllByName appends matches to the vector; a name that matches nothing appends nothing.
  node->FindAllByName("Box01", found);
  node->FindAllByName("Other", found);
  EXPECT_EQ(found, std::vector<Object*>{node.Get()});
  node->SetName(nullptr);
  EXPECT_EQ(node->GetName(), nullptr);
  EXPECT_EQ(node->FindByName("Box01"), nullptr);
}

TEST(Object, UnnamedObjectFindsNothing) {
  auto node = MakeNode();
  // An unnamed object does not match even the empty string.
  EXPECT_EQ(node->FindByName(""), nullptr);
  std::vector<Object*> found;
  node->FindAllByName("", found);
  EXPECT_TRUE(found.empty());
}

TEST(Object, SizesOfTheObjectPart) {
  auto node = MakeNode();
  // The Object part alone: 21 + key + name. With key "ZelObject" (9) it is 30.
  EXPECT_EQ(node->Object::GetDiskSize(), 21 + 11);
  EXPECT_EQ(node->Object::GetMemorySize(), 64);
  node->SetName("abc");
  EXPECT_EQ(node->Object::GetDiskSize(), 21 + 11 + 3);
  // Naming the object "abc" adds 3 bytes on disk and 4 bytes in memory.
  EXPECT_EQ(node->Object::GetMemorySize(), 64 + 4);
}

TEST(Object, BaseOperationsAnswerNothing) {
  auto node = MakeNode();
  // The base versions clone nothing, resolve and bind nothing, and collect no files.
  EXPECT_EQ(node->Clone(), nullptr);
  EXPECT_EQ(node->Object::ResolveHostFiles(nullptr), 0);
  EXPECT_EQ(node->BindHostParameters(nullptr), 0);
  std::vector<FileHandleC*> files;
  node->CollectHostFiles(files);
  EXPECT_TRUE(files.empty());
}

TEST(Object, FindVantControllerWithoutTrackControllersIsNull) {
  auto node = MakeNode();
  // No search hook is installed by default, so the lookup answers null, for a null object as well.
  EXPECT_EQ(Object::FindVantController(node.Get(), 1025), nullptr);
  EXPECT_EQ(Object::FindVantController(nullptr, 1025), nullptr);
}

TEST(Object, OnlyControllersCanHeadTheControllerList) {
  auto node = MakeNode();
  auto other = MakeNode();
  // A TestNode is not a controller, so it is refused and the list stays empty. Clearing the list
  // with null is accepted.
  EXPECT_FALSE(node->SetControllers(other.Get()));
  EXPECT_EQ(node->GetControllers(), nullptr);
  EXPECT_TRUE(node->SetControllers(nullptr));
}

TEST(FactoryMap, ObjectIsRegisteredAsAbstract) {
  // The base class has an entry, but both of its creators return null, so a stream cannot make a
  // bare Object.
  const FactoryEntry* entry = FactoryMap::Find("ZelObject");
  ASSERT_NE(entry, nullptr);
  SceneStream stream;
  EXPECT_EQ(entry->CreateFromStream(stream), nullptr);
  EXPECT_EQ(entry->DefaultCreator(), nullptr);
  // Find matches keys exactly: a key with the old prefix is not found here, and a null key finds
  // nothing.
  EXPECT_EQ(FactoryMap::Find("KtoObject"), nullptr);
  EXPECT_EQ(FactoryMap::Find(nullptr), nullptr);
}

TEST(FactoryMap, RegisteringAgainReplacesTheEntry) {
  size_t before = FactoryMap::Get()->size();
  // Registering keys that already exist replaces their entries, so the map's size does not change.
  Object::RegisterStreamFactory();
  TestNode::RegisterStreamFactory();
  EXPECT_EQ(FactoryMap::Get()->size(), before);
  const FactoryEntry* entry = FactoryMap::Find("ZelTestNode");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->CreateFromStream, &CreateFromStreamOf<TestNode>);
}

TEST(Object, IdCounterWrapsToOneInsteadOfOverflowing) {
  // The id counter is global. It is restored at the end so that the ids in other tests are not
  // affected.
  const int32_t saved = Object::GetNextID();
  struct Case {
    int32_t next;
    int32_t first, second, after;
  } cases[] = {
      {0x7FFFFFFD, 0x7FFFFFFD, 0x7FFFFFFE, 0x7FFFFFFF},
      {0x7FFFFFFE, 0x7FFFFFFE, 0x7FFFFFFF, 1},
      {0x7FFFFFFF, 0x7FFFFFFF, 1, 2},  // the largest int32, then 1: never 0 or negative
      {0, 1, 2, 3},                    // a restart below 1 starts at 1
      {-7, 1, 2, 3},
  };
  // Each case sets the next id, makes two nodes and reads the counter back. For example, from
  // 0x7FFFFFFE the nodes get 0x7FFFFFFE and 0x7FFFFFFF, and the counter wraps to 1.
  for (const Case& c : cases) {
    Object::SetNextID(c.next);
    auto first = MakeNode();
    auto second = MakeNode();
    EXPECT_EQ(first->GetID(), c.first) << c.next;
    EXPECT_EQ(second->GetID(), c.second) << c.next;
    EXPECT_EQ(Object::GetNextID(), c.after) << c.next;
  }
  Object::SetNextID(saved);
}

TEST(Object, ReleasingAVeryDeepOwnershipChainNeedsNoDeepStack) {
  // 300000 nodes, each owning the next: a recursive release would need a stack frame per node.
  const int before = TestNode::live_count;
  {
    Pointer<TestNode> head = MakeNode("head");
    TestNode* tail = head.Get();
    for (int i = 0; i < 300000; ++i) {
      // next goes out of scope on each pass, which leaves the previous node's child list as the
      // new node's only holder. A single release at the head must therefore free the whole chain.
      Pointer<TestNode> next = MakeNode();
      tail->children.emplace_back(next.Get());
      tail = next.Get();
    }
    EXPECT_EQ(TestNode::live_count, before + 300001);
  }
  // Leaving the scope releases the head; the count returning to before shows that every node in
  // the chain was freed.
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(Object, HooksAreObservable) {
  // The foundation alone has no controller class: the next link is not handed over here.
  EXPECT_FALSE(Object::HasNextControllerLink());
  EXPECT_FALSE(Object::HasVantControllerSearch());
  EXPECT_FALSE(SceneStream::HasLinkCheck());
  // Hooks are process-wide. Each one is set, checked and cleared again, so later tests see the
  // default state.
  Object::SetVantControllerSearch([](Object*, int32_t) -> Object* { return nullptr; });
  EXPECT_TRUE(Object::HasVantControllerSearch());
  Object::SetVantControllerSearch(nullptr);
  EXPECT_FALSE(Object::HasVantControllerSearch());
  // Each of the three object-pass hooks can be set and cleared on its own.
  for (auto pass : {SceneStream::ObjectPass::CREATE_BUFFER, SceneStream::ObjectPass::RELEASE_BUFFER,
                    SceneStream::ObjectPass::CHOOSE_BUFFER_USAGE}) {
    EXPECT_FALSE(SceneStream::HasObjectPass(pass));
    SceneStream::SetObjectPass(pass, [](Object*) {});
    EXPECT_TRUE(SceneStream::HasObjectPass(pass));
    SceneStream::SetObjectPass(pass, nullptr);
    EXPECT_FALSE(SceneStream::HasObjectPass(pass));
  }
}
