/*
 * Tests for loading and saving SceneStream blocks. Input blocks are built by hand with
 * StreamBuilder: top-level marks and object records, each record an Object part followed by the
 * TestNode fields. Loading reads the records into objects and then resolves their stored ids into
 * child and owner links. Saves are compared byte for byte with hand-built blocks and then loaded
 * again. Most tests compare TestNode::live_count before and after, so a failed, repeated or
 * truncated load that leaks objects shows up. LinkOrderProbe is registered during static
 * initialisation and records the order of the link pass.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_version.h"
#include "engine/foundation/text_tree.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/test_node.h"
#include "tests/foundation/tree_dump.h"

using namespace zel;
using zel_test::StreamBuilder;
using zel_test::TestNode;

namespace {

// A TestNode record: Object part, value, children ids, owner id.
StreamBuilder& NodeRecord(StreamBuilder& b, uint32_t stored_id, const std::string& name,
                          int32_t id, int32_t value, std::vector<uint32_t> children,
                          uint32_t owner, const std::string& key = "ZelTestNode",
                          uint8_t host_linked = 0) {
  // ObjectPart takes the key, stored id, name, host-linked flag and id; its last argument, the
  // controller's stored id, is 0 here. Then come the value, the child count, one stored id per
  // child and the owner's stored id.
  b.ObjectPart(key, stored_id, name, host_linked, id, 0).Int32(value);
  b.Int32(static_cast<int32_t>(children.size()));
  for (uint32_t c : children) b.UInt32(c);
  return b.UInt32(owner);
}

bool Load(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  // Reads the whole vector, starting at offset 0.
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

TestNode* Node(Object* object) {
  // Returns null for a null object or for one that is not a TestNode, so the tests can ASSERT on
  // the result.
  return static_cast<TestNode*>(Object::CastTo(object, TestNode::TYPE));
}

// root -> (a, b), a -> (shared), b -> (shared): a graph where one object is reached twice.
Pointer<TestNode> MakeStreamGraph() {
  Pointer<TestNode> root(new TestNode());
  root->SetName("root");
  root->value = 1;
  Pointer<TestNode> a(new TestNode());
  a->SetName("a");
  a->value = 2;
  a->SetHostLinked(true);
  Pointer<TestNode> b(new TestNode());
  b->value = 3;
  Pointer<TestNode> shared(new TestNode());
  shared->SetName("shared");
  shared->value = 4;
  shared->owner = root.Get();
  // shared gets two parents, so a save must write it once and a load must link both parents to one
  // object. Its owner link points back up to root.
  a->children.emplace_back(shared.Get());
  b->children.emplace_back(shared.Get());
  root->children.emplace_back(a.Get());
  root->children.emplace_back(b.Get());
  return root;
}

std::vector<uint8_t> Save(Object* root, Object* second = nullptr) {
  SceneStream stream;
  stream.AddTopLevel(root);
  if (second) stream.AddTopLevel(second);
  std::vector<uint8_t> block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

std::string TempPath(const char* stem) {
  // The process id keeps test processes that run at the same time from sharing a file.
  return std::string("/tmp/") + stem + "_" + std::to_string(getpid()) + ".scn";
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

}  // namespace

TEST(StreamVersion, FromHeader) {
  struct Case {
    std::string text;
    int32_t major, minor;
  } cases[] = {
      {"Vexor3D Version 1.06", 1, 6},
      {"Vexor3D Version 1.04", 1, 4},
      {"Vexor3D Version 9.99", 9, 99},
      {"Vexor3D Version 1.6", -1, -1},    // 19 characters
      {"Vexor3D Version 1.060", -1, -1},  // 21 characters
      {"Vexor3d Version 1.06", -1, -1},
      {"Vexor3D Version x.06", -1, -1},
  };
  // Only the exact prefix followed by d.dd, 20 characters in all, is read. One or three minor
  // digits, a lower-case letter in the prefix, or a non-digit give -1 for both parts.
  for (const Case& c : cases) {
    std::vector<char> header(c.text.begin(), c.text.end());
    // Pads with zeros to at least 22 bytes and always leaves a terminator after the text, so the
    // cases differ only in their text.
    header.resize(std::max<size_t>(header.size() + 1, 22), 0);
    StreamVersion v = StreamVersion::FromHeader(header.data(), static_cast<int32_t>(header.size()));
    EXPECT_EQ(v.Major, c.major) << c.text;
    EXPECT_EQ(v.Minor, c.minor) << c.text;
  }
  StreamVersion v{1, 6};
  // GetValue is Major * 100 + Minor, so 1 and 6 give 106.
  EXPECT_EQ(v.GetValue(), 106);
  EXPECT_TRUE(v.IsValid());
  // A major of 0 or a minor of 100 is out of range.
  EXPECT_FALSE((StreamVersion{0, 6}).IsValid());
  EXPECT_FALSE((StreamVersion{1, 100}).IsValid());
}

TEST(SceneStream, EmptyBlockLoadsNothingAsVersion106) {
  SceneStream stream;
  // Before any load the version is unset.
  EXPECT_EQ(stream.GetVersion().Major, -1);
  uint8_t dummy = 0;
  // A length of 0 loads successfully. A pointer is still passed, because null data fails, as
  // BadCountsAndLengthsFail shows.
  EXPECT_TRUE(stream.LoadFromMemory(0, 0, &dummy));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
  // With no header, the version defaults to 1.06.
  EXPECT_EQ(stream.GetVersion().GetValue(), 106);
}

TEST(SceneStream, ReadsAddressLikeIdsOutOfOrder) {
  int before = TestNode::live_count;
  {
    // Records in the order child, root (marked), second child; ids are 32-bit addresses.
    StreamBuilder b;
    NodeRecord(b, 0x00A3E000, "left", 0x00A3E000, 10, {}, 0x00A3F010);
    // A mark applies to the next record read, here root, not to the one before it.
    b.TopLevel();
    NodeRecord(b, 0x00A3F010, "root", 0x00A3F010, 20, {0x00A3E000, 0x00A40000}, 0, "ZelTestNode", 1);
    // The empty name, an id with the top bit set and an owner id that is absent from the stream
    // set up the edge cases checked below.
    NodeRecord(b, 0x00A40000, "", static_cast<int32_t>(0xFFFFFFF0u), 30, {}, 0x12345678);
    SceneStream stream;
    ASSERT_TRUE(Load(stream, b.bytes));
    ASSERT_EQ(stream.GetTopLevelCount(), 1);
    TestNode* root = Node(stream.GetTopLevel(0));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "root");
    EXPECT_EQ(root->GetID(), 0x00A3F010);  // kept exactly as stored
    EXPECT_TRUE(root->GetHostLinked());
    EXPECT_EQ(root->value, 20);
    ASSERT_EQ(root->children.size(), 2u);
    TestNode* left = Node(root->children[0].Get());
    TestNode* right = Node(root->children[1].Get());
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->value, 10);
    // left's owner was read before root existed; the link pass resolves it afterwards.
    EXPECT_EQ(left->owner, root);
    EXPECT_EQ(right->GetName(), nullptr);  // a length-0 name is no name
    EXPECT_EQ(right->GetID(), static_cast<int32_t>(0xFFFFFFF0u));
    EXPECT_EQ(right->owner, nullptr);  // an id that is not in the stream links to nothing
    // The top-level list and the load's holder; the root's child list and the holder.
    EXPECT_EQ(root->GetReferenceCount(), 2);
    EXPECT_EQ(left->GetReferenceCount(), 2);
  }
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, OldKeysAreRenamedBeforeTheLookup) {
  // The renamed key needs an entry of its own, and this entry makes TestNodes.
  FactoryMap::Register("ZelSmartVector3fDataContainer",
                       FactoryEntry{&CreateFromStreamOf<TestNode>, &CreateNothing});
  struct Case {
    const char* key;
    bool loads;
  } cases[] = {
      {"KtoTestNode", true},
      {"ZelSmartVector3DataContainer", true},
      {"KtoSmartVector3DataContainer", true},
      {"ZelSmartVector3DataContainerX", false},  // only whole keys are renamed
      {"Kto", false},
      {"ZelTestNod", false},
  };
  // Keys with the old prefix or the old vector name are renamed to a registered key. A longer key,
  // the bare prefix or a shortened key is looked up as it is, finds nothing and fails the load.
  for (const Case& c : cases) {
    StreamBuilder b;
    b.TopLevel();
    NodeRecord(b, 1, "n", 1, 5, {}, 0, c.key);
    SceneStream stream;
    EXPECT_EQ(Load(stream, b.bytes), c.loads) << c.key;
    EXPECT_EQ(stream.GetTopLevelCount(), c.loads ? 1 : 0) << c.key;
  }
}

TEST(SceneStream, UnknownOrAbstractKeyFailsTheWholeLoadCleanly) {
  int before = TestNode::live_count;
  // Unknown keys and abstract ones, whose creators return null, both fail the load.
  for (const char* bad : {"ZelNoSuchClass", "ZelTestAbstract", "ZelObject"}) {
    StreamBuilder b;
    b.TopLevel();
    NodeRecord(b, 100, "root", 1, 1, {200}, 0);
    NodeRecord(b, 200, "child", 2, 2, {}, 100);
    b.TopLevel();
    // The bad record comes after two good ones, so the failure must also release the root and
    // child that were already made.
    NodeRecord(b, 300, "x", 3, 3, {}, 0, bad);
    SceneStream stream;
    EXPECT_FALSE(Load(stream, b.bytes)) << bad;
    EXPECT_EQ(stream.GetTopLevelCount(), 0) << bad;
    EXPECT_EQ(TestNode::live_count, before) << bad;

    // A later load on the same stream links nothing of the failed one.
    StreamBuilder later;
    later.TopLevel();
    // Stored ids 200 and 100 existed only in the failed load, so here they resolve to nothing.
    NodeRecord(later, 400, "later", 4, 4, {200}, 100);
    ASSERT_TRUE(Load(stream, later.bytes));
    TestNode* node = Node(stream.GetTopLevel(0));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->children[0].Get(), nullptr);
    EXPECT_EQ(node->owner, nullptr);
  }
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, NewLoadReleasesThePreviousTopLevelObjects) {
  int before = TestNode::live_count;
  StreamBuilder b;
  b.TopLevel();
  NodeRecord(b, 1, "one", 1, 1, {}, 0);
  SceneStream stream;
  ASSERT_TRUE(Load(stream, b.bytes));
  EXPECT_EQ(TestNode::live_count, before + 1);
  // Loading again releases the first load's objects, so still only one node is alive.
  ASSERT_TRUE(Load(stream, b.bytes));
  EXPECT_EQ(TestNode::live_count, before + 1);
}

TEST(SceneStream, EveryTruncationFailsOrStopsAtARecordBoundary) {
  int before = TestNode::live_count;
  StreamBuilder b;
  b.TopLevel();
  NodeRecord(b, 7, "root", 7, 1, {8, 9}, 0);
  size_t first_end = b.bytes.size();
  NodeRecord(b, 8, "a", 8, 2, {}, 7);
  size_t second_end = b.bytes.size();
  NodeRecord(b, 9, "b", 9, 3, {}, 7);
  // Cuts the block after every byte. Only the cuts at the end of the first or second record leave
  // whole records, and only those loads succeed. Every other cut fails with no top-level objects,
  // and the final count shows that nothing leaked.
  for (size_t cut = 1; cut < b.bytes.size(); ++cut) {
    std::vector<uint8_t> part(b.bytes.begin(), b.bytes.begin() + static_cast<long>(cut));
    SceneStream stream;
    bool boundary = cut == first_end || cut == second_end;
    EXPECT_EQ(Load(stream, part), boundary) << cut;
    if (!boundary) {
      EXPECT_EQ(stream.GetTopLevelCount(), 0) << cut;
    }
  }
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, BadCountsAndLengthsFail) {
  int before = TestNode::live_count;
  struct Case {
    const char* what;
    StreamBuilder bytes;
  };
  std::vector<Case> cases;
  {
    StreamBuilder b;
    // The key, stored id, name, flag, id and controller id, then a value of 0 and a child count of
    // -1.
    b.ObjectPart("ZelTestNode", 1, "n", 0, 1, 0).Int32(0).Int32(-1).UInt32(0);
    cases.push_back({"negative child count", b});
  }
  {
    StreamBuilder b;
    // 0x40000001 child ids of 4 bytes each would need 0x100000004 bytes, which wraps to 4 in 32
    // bits; the load must still fail.
    b.ObjectPart("ZelTestNode", 1, "n", 0, 1, 0).Int32(0).Int32(0x40000001).UInt32(0);
    cases.push_back({"count x size beyond the block", b});
  }
  {
    StreamBuilder b;
    b.Int32(-5);
    cases.push_back({"negative key length", b});
  }
  {
    StreamBuilder b;
    // A huge key length followed by a single byte.
    b.Int32(0x7FFFFFFF).Byte('Z');
    cases.push_back({"key length past the end", b});
  }
  {
    StreamBuilder b;
    // The key and stored id, then a name length of 1000 with only one byte after it.
    b.String("ZelTestNode").UInt32(1).Int32(1000).Byte('x');
    cases.push_back({"name length past the end", b});
  }
  {
    StreamBuilder b;
    // A key length of 0.
    b.Int32(0).Int32(0);
    cases.push_back({"empty key", b});
  }
  {
    StreamBuilder b;
    // A mark with no record after it.
    b.TopLevel();
    cases.push_back({"mark without a record", b});
  }
  {
    StreamBuilder b;
    // Two bytes, fewer than the four of any length field.
    b.Byte(1).Byte(2);
    cases.push_back({"bytes shorter than a length", b});
  }
  for (Case& c : cases) {
    SceneStream stream;
    EXPECT_FALSE(Load(stream, c.bytes.bytes)) << c.what;
    EXPECT_EQ(stream.GetTopLevelCount(), 0) << c.what;
  }
  SceneStream stream;
  uint8_t byte = 0;
  // A negative offset, an offset larger than the length, and null data each fail.
  EXPECT_FALSE(stream.LoadFromMemory(-1, 1, &byte));
  EXPECT_FALSE(stream.LoadFromMemory(2, 1, &byte));
  EXPECT_FALSE(stream.LoadFromMemory(0, 4, nullptr));
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, FirstRecordUnderAStoredIdKeepsIt) {
  int before = TestNode::live_count;
  {
    StreamBuilder b;
    NodeRecord(b, 5, "first", 1, 1, {}, 0);
    // A second record under stored id 5 does not replace the first one in the id table.
    NodeRecord(b, 5, "second", 2, 2, {}, 0);
    b.TopLevel();
    NodeRecord(b, 6, "root", 3, 3, {5}, 0);
    SceneStream stream;
    ASSERT_TRUE(Load(stream, b.bytes));
    TestNode* root = Node(stream.GetTopLevel(0));
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->children[0].Get(), nullptr);
    // The child link to stored id 5 resolves to the first record.
    EXPECT_STREQ(root->children[0]->GetName(), "first");
  }
  // The record that lost its id, held by nobody, went with the stream.
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, ControllerIdNamingAnotherKindOfObjectLinksNothing) {
  StreamBuilder b;
  NodeRecord(b, 1, "other", 1, 1, {}, 0);
  b.TopLevel();
  // The controller id 1 names the TestNode "other". Since that node is not a controller, nothing
  // is linked.
  b.ObjectPart("ZelTestNode", 2, "root", 0, 2, 1).Int32(0).Int32(0).UInt32(0);
  SceneStream stream;
  ASSERT_TRUE(Load(stream, b.bytes));
  EXPECT_EQ(stream.GetTopLevel(0)->GetControllers(), nullptr);
}

TEST(SceneStream, SaveWritesSharedObjectsOnceWithFreshIds) {
  Pointer<TestNode> root = MakeStreamGraph();
  std::vector<uint8_t> block = Save(root.Get());
  // Registration order: root, a, shared, b. Sizes: 13 for the mark plus each disk size.
  int32_t sizes = 0;
  TestNode* a = Node(root->children[0].Get());
  TestNode* b = Node(root->children[1].Get());
  TestNode* shared = Node(a->children[0].Get());
  // 13 bytes for the single mark plus each registered object's disk size. shared counts once even
  // though it has two parents.
  for (TestNode* n : {root.Get(), a, shared, b}) sizes += n->GetDiskSize();
  EXPECT_EQ(block.size(), static_cast<size_t>(13 + sizes));

  // Expected bytes, written by hand with ids 1..4 in registration order.
  StreamBuilder expected;
  expected.TopLevel();
  // Root: value 1, two children under their new ids 2 and 4, and owner 0. The Object part still
  // carries each object's own GetID.
  expected.ObjectPart("ZelTestNode", 1, "root", 0, root->GetID(), 0).Int32(1).Int32(2);
  expected.UInt32(2).UInt32(4).UInt32(0);
  // a keeps its host-linked flag of 1, with value 2, one child with id 3, and owner 0.
  expected.ObjectPart("ZelTestNode", 2, "a", 1, a->GetID(), 0).Int32(2).Int32(1).UInt32(3).UInt32(0);
  // shared: value 4, no children, and an owner stored as 1, which is root's new id.
  expected.ObjectPart("ZelTestNode", 3, "shared", 0, shared->GetID(), 0).Int32(4).Int32(0).UInt32(1);
  // b's missing name is written with length 0.
  expected.ObjectPart("ZelTestNode", 4, "", 0, b->GetID(), 0).Int32(3).Int32(1).UInt32(3).UInt32(0);
  EXPECT_EQ(block, expected.bytes);

  SceneStream stream;
  ASSERT_TRUE(Load(stream, block));
  TestNode* loaded = Node(stream.GetTopLevel(0));
  ASSERT_NE(loaded, nullptr);
  TestNode* la = Node(loaded->children[0].Get());
  TestNode* lb = Node(loaded->children[1].Get());
  ASSERT_TRUE(la && lb);
  EXPECT_EQ(la->children[0].Get(), lb->children[0].Get());
  EXPECT_EQ(la->children[0]->GetReferenceCount(), 3);  // both parents and the load's holder
  // The owner link resolves to the loaded root.
  EXPECT_EQ(Node(la->children[0].Get())->owner, loaded);
}

TEST(SceneStream, RoundTripKeepsBytesIdsAndTextTrees) {
  Pointer<TestNode> root = MakeStreamGraph();
  std::vector<uint8_t> first = Save(root.Get());
  Pointer<Object> loaded;
  {
    SceneStream stream;
    ASSERT_TRUE(Load(stream, first));
    loaded = stream.GetTopLevel(0);
    // GetDiskSize counts only the records; the single mark adds 13.
    EXPECT_EQ(stream.GetDiskSize() + 13, static_cast<int32_t>(first.size()));
  }
  ASSERT_TRUE(loaded);
  // The object's own id is saved in its record, so the load keeps it.
  EXPECT_EQ(loaded->GetID(), root->GetID());
  std::vector<uint8_t> second = Save(loaded.Get());
  // Ids, order and sizes all survive the load, so a second save gives the same bytes.
  EXPECT_EQ(first, second);

  std::unique_ptr<TextTree> original_tree = root->BuildTextTree(true);
  std::unique_ptr<TextTree> loaded_tree = loaded->BuildTextTree(true);
  std::string original_text = zel_test::DumpTree(*original_tree);
  // The dumps of the original and loaded graphs read the same.
  EXPECT_EQ(original_text, zel_test::DumpTree(*loaded_tree));
  // The shared node appears in the dump under its class key and name.
  EXPECT_NE(original_text.find("ZelTestNode <shared>"), std::string::npos);
  EXPECT_EQ(original_text.find("this ="), std::string::npos);
}

TEST(SceneStream, SecondTopLevelMarkStandsAtItsPlaceInTheTraversal) {
  Pointer<TestNode> root = MakeStreamGraph();
  TestNode* a = Node(root->children[0].Get());
  // a is both a top-level object and a child of root.
  std::vector<uint8_t> block = Save(root.Get(), a);
  // Registration: root, a, shared, b; a's mark precedes its record (second place).
  int32_t root_size = root->GetDiskSize();
  // Two marks make 26 bytes, plus one record for each object.
  EXPECT_EQ(block.size(), static_cast<size_t>(26 + root_size + a->GetDiskSize() +
                                              a->children[0]->GetDiskSize() +
                                              root->children[1]->GetDiskSize()));
  StreamBuilder mark;
  mark.TopLevel();
  ASSERT_GE(block.size(), static_cast<size_t>(13 + root_size + 13));
  // a's mark sits right after the first mark and root's record, at offset 13 + root_size, in front
  // of a's record.
  EXPECT_TRUE(std::equal(mark.bytes.begin(), mark.bytes.end(), block.begin() + 13 + root_size));

  SceneStream stream;
  ASSERT_TRUE(Load(stream, block));
  ASSERT_EQ(stream.GetTopLevelCount(), 2);
  EXPECT_STREQ(stream.GetTopLevel(0)->GetName(), "root");
  EXPECT_STREQ(stream.GetTopLevel(1)->GetName(), "a");
  // The second top-level entry is the same loaded object as root's first child, not a copy.
  EXPECT_EQ(Node(stream.GetTopLevel(0))->children[0].Get(), stream.GetTopLevel(1));
}

TEST(SceneStream, EmptyTopLevelListSavesAnEmptyBlock) {
  SceneStream stream;
  std::vector<uint8_t> block{1, 2, 3};
  // Saving with no top-level objects empties the vector, so its earlier contents are cleared.
  EXPECT_TRUE(stream.SaveToMemory(block));
  EXPECT_TRUE(block.empty());
  // A null object is refused.
  EXPECT_FALSE(stream.AddTopLevel(nullptr));
}

TEST(SceneStream, AddTopLevelRefusesDuplicates) {
  Pointer<TestNode> node(new TestNode());
  SceneStream stream;
  EXPECT_TRUE(stream.AddTopLevel(node.Get()));
  EXPECT_FALSE(stream.AddTopLevel(node.Get()));
  EXPECT_EQ(stream.GetTopLevelCount(), 1);
  // The count of 2 is the local Pointer plus the stream's list; the refused add took no reference.
  EXPECT_EQ(node->GetReferenceCount(), 2);
  // An index past the end of the list gives null.
  EXPECT_EQ(stream.GetTopLevel(1), nullptr);
}

TEST(SceneStream, PassesRegisterRunAndClear) {
  Pointer<TestNode> root = MakeStreamGraph();
  Node(root->children[0].Get())->resolve_result = 2;
  Node(root->children[1].Get())->resolve_result = 8;
  SceneStream stream;
  stream.AddTopLevel(root.Get());
  // The pass sums each registered object's result: a gives 2 and b gives 8, and the others add 0,
  // for a total of 10.
  EXPECT_EQ(stream.ResolveHostFiles(nullptr), 10);
  EXPECT_EQ(stream.GetRegisteredCount(), 0);
  EXPECT_EQ(stream.ResolveHostFiles(nullptr), 10);  // the registration did not stay behind

  // Four objects: root, a, shared and b, with shared registered once.
  stream.RegisterTopLevel();
  EXPECT_EQ(stream.GetRegisteredCount(), 4);
  stream.FinishImport();
  EXPECT_EQ(stream.GetRegisteredCount(), 4);  // left for the caller to clear
  // FinishImport ran the post-load step once for each object, shared included.
  EXPECT_EQ(root->post_loads, 1);
  EXPECT_EQ(Node(Node(root->children[0].Get())->children[0].Get())->post_loads, 1);
  stream.ClearRegistered();
  EXPECT_EQ(stream.GetRegisteredCount(), 0);

  int32_t sum = 0;
  stream.RegisterTopLevel();
  // Summed over the registered objects, the disk sizes match the stream's own total.
  for (int32_t i = 0; i < stream.GetRegisteredCount(); ++i) sum += stream.GetRegistered(i)->GetDiskSize();
  stream.ClearRegistered();
  EXPECT_EQ(stream.GetDiskSize(), sum);
  EXPECT_GT(stream.GetMemorySize(), 0);
}

TEST(SceneStream, LoadFile) {
  StreamBuilder body;
  body.TopLevel();
  NodeRecord(body, 1, "root", 1, 1, {}, 0);
  std::string path = TempPath("scene_stream_test");

  // A header naming 1.04 sets the version to 104.
  std::vector<uint8_t> file = StreamBuilder::Header("1.04");
  file.insert(file.end(), body.bytes.begin(), body.bytes.end());
  WriteFile(path, file);
  SceneStream stream;
  ASSERT_TRUE(stream.LoadFile(path.c_str()));
  EXPECT_EQ(stream.GetVersion().GetValue(), 104);
  EXPECT_EQ(stream.GetTopLevelCount(), 1);

  // A header with no body succeeds and loads nothing.
  WriteFile(path, StreamBuilder::Header("1.06"));
  SceneStream empty;
  EXPECT_TRUE(empty.LoadFile(path.c_str()));
  EXPECT_EQ(empty.GetTopLevelCount(), 0);
  EXPECT_EQ(empty.GetVersion().GetValue(), 106);

  // Failures leave the top-level list as it was.
  std::vector<uint8_t> one_digit = StreamBuilder::Header("1.6");
  // A one-digit minor fails even when the file is padded with an extra zero byte.
  one_digit.push_back(0);
  WriteFile(path, one_digit);
  EXPECT_FALSE(stream.LoadFile(path.c_str()));
  EXPECT_EQ(stream.GetTopLevelCount(), 1);
  WriteFile(path, std::vector<uint8_t>(20, 'V'));
  EXPECT_FALSE(stream.LoadFile(path.c_str()));
  unlink(path.c_str());
  // A removed file and a null path both fail, and the list still holds the one object from the
  // first load.
  EXPECT_FALSE(stream.LoadFile(path.c_str()));
  EXPECT_FALSE(stream.LoadFile(nullptr));
  EXPECT_EQ(stream.GetTopLevelCount(), 1);
}

namespace {

// Records the stored id of every object in the order the link pass reaches it (the stored id
// is also saved as the object's ID, so Link can tell it).
class LinkOrderProbe : public Object {
 public:
  static const TypeRecord TYPE;
  // Shared by all probes; the test clears it before loading.
  static std::vector<uint32_t> order;
  const TypeRecord& GetTypeRecord() const override { return TYPE; }
  void Link(SceneStream& stream, LinkRecord& record) override {
    // Runs the base link first, then records the object's ID, which the test sets equal to the
    // stored id.
    Object::Link(stream, record);
    order.push_back(static_cast<uint32_t>(GetID()));
  }
  static bool RegisterStreamFactory() {
    // Puts the probe's key into the factory map so the stream can create probes from records.
    FactoryMap::Register("ZelLinkOrderProbe",
                         FactoryEntry{&CreateFromStreamOf<LinkOrderProbe>, &CreateNothing});
    return false;
  }
};
const TypeRecord LinkOrderProbe::TYPE("LinkOrderProbe", &Object::TYPE);
std::vector<uint32_t> LinkOrderProbe::order;
// Runs the registration during static initialisation, before any test runs.
[[maybe_unused]] const bool g_probe_registered = LinkOrderProbe::RegisterStreamFactory();

}  // namespace

TEST(SceneStream, LinkPassRunsInAscendingUnsignedStoredIdOrder) {
  // Read in this order; ids at and above 0x80000000 sort after every small one when compared
  // unsigned (signed they would come first).
  const uint32_t read[] = {0x80000000u, 0x00000007u, 0xFFFFFFFFu, 0x00000001u,
                           0x7FFFFFFFu, 0x80000001u, 0x00010000u};
  StreamBuilder b;
  for (uint32_t id : read) {
    // The mark goes before the first record, so that probe becomes the top-level object.
    if (id == read[0]) b.TopLevel();
    // A probe has no fields beyond the Object part, and its id equals its stored id.
    b.ObjectPart("ZelLinkOrderProbe", id, "", 0, static_cast<int32_t>(id), 0);
  }
  LinkOrderProbe::order.clear();
  SceneStream stream;
  ASSERT_TRUE(Load(stream, b.bytes));
  // The expected order is sorted as unsigned values, whatever order the records were read in.
  const std::vector<uint32_t> expected = {0x00000001u, 0x00000007u, 0x00010000u, 0x7FFFFFFFu,
                                          0x80000000u, 0x80000001u, 0xFFFFFFFFu};
  EXPECT_EQ(LinkOrderProbe::order, expected);
}

TEST(SceneStream, LoadedObjectsOutliveTheStreamWithTheGraph) {
  const int before = TestNode::live_count;
  {
    // The root's owner link (raw) names a node that nothing counts: only the load's holder
    // keeps it, so the root can outlive the stream without a dangling link.
    StreamBuilder b;
    b.TopLevel();
    // Root's owner is stored id 3, which belongs to "keeper". "lost" reuses id 3 and gets no link,
    // yet it is still loaded.
    NodeRecord(b, 1, "root", 1, 1, {2}, 3);
    NodeRecord(b, 2, "child", 2, 2, {}, 1);
    NodeRecord(b, 3, "keeper", 3, 3, {}, 0);
    NodeRecord(b, 3, "lost", 4, 4, {}, 0);  // loses its stored id to "keeper", still loaded
    Pointer<Object> root;
    std::shared_ptr<LoadedObjects> objects;
    {
      SceneStream stream;
      ASSERT_TRUE(Load(stream, b.bytes));
      root = stream.GetTopLevel(0);
      // The shared holder keeps a reference to every loaded object, in the order they were read.
      objects = stream.GetLoadedObjects();
    }
    ASSERT_TRUE(root);
    ASSERT_NE(objects, nullptr);
    ASSERT_EQ(objects->GetCount(), 4);
    EXPECT_EQ(objects->Get(0), root.Get());
    EXPECT_STREQ(objects->Get(3)->GetName(), "lost");
    // An index past the four loaded objects gives null.
    EXPECT_EQ(objects->Get(4), nullptr);
    EXPECT_EQ(TestNode::live_count, before + 4);
    TestNode* node = Node(root.Get());
    ASSERT_NE(node->owner, nullptr);
    EXPECT_STREQ(node->owner->GetName(), "keeper");  // a use after free before the holder
    // The child's owner link resolves back to root.
    EXPECT_STREQ(Node(node->children[0].Get())->owner->GetName(), "root");

    // Releasing the root alone frees nothing of the load; releasing the holder then frees all.
    root = nullptr;
    EXPECT_EQ(TestNode::live_count, before + 4);
    objects.reset();
    EXPECT_EQ(TestNode::live_count, before);

    // The holder alone keeps the whole load, the root included.
    Object* raw_root = nullptr;
    {
      SceneStream stream;
      ASSERT_TRUE(Load(stream, b.bytes));
      objects = stream.GetLoadedObjects();
      // This raw pointer stays valid only while the holder is kept.
      raw_root = stream.GetTopLevel(0);
    }
    EXPECT_EQ(TestNode::live_count, before + 4);
    EXPECT_STREQ(raw_root->GetName(), "root");
    objects.reset();
  }
  EXPECT_EQ(TestNode::live_count, before);
}

TEST(SceneStream, FailedOrEmptyLoadsHandOutNoObjects) {
  SceneStream stream;
  // Before any load there is no holder.
  EXPECT_EQ(stream.GetLoadedObjects(), nullptr);
  uint8_t byte = 0;
  ASSERT_TRUE(stream.LoadFromMemory(0, 0, &byte));
  // An empty load still hands out a holder, with no objects in it.
  ASSERT_NE(stream.GetLoadedObjects(), nullptr);
  EXPECT_EQ(stream.GetLoadedObjects()->GetCount(), 0);
  StreamBuilder bad;
  bad.TopLevel();
  NodeRecord(bad, 1, "n", 1, 1, {}, 0, "ZelNoSuchClass");
  EXPECT_FALSE(Load(stream, bad.bytes));
  // A failed load leaves no holder, not even the one from the earlier empty load.
  EXPECT_EQ(stream.GetLoadedObjects(), nullptr);
}

TEST(SceneStream, LoadFileFromMemoryChecksTheHeader) {
  StreamBuilder body;
  body.TopLevel();
  NodeRecord(body, 1, "root", 1, 1, {}, 0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loads;
    int32_t version, top_level;
  };
  // Appends the record body after the given header.
  auto with_body = [&](std::vector<uint8_t> head) {
    head.insert(head.end(), body.bytes.begin(), body.bytes.end());
    return head;
  };
  std::vector<uint8_t> one_digit = StreamBuilder::Header("1.6");
  one_digit.push_back(0);
  std::vector<uint8_t> truncated_body = with_body(StreamBuilder::Header("1.05"));
  // Dropping the last byte cuts the body's only record short.
  truncated_body.pop_back();
  const Case cases[] = {
      {"header and body", with_body(StreamBuilder::Header("1.04")), true, 104, 1},
      {"header only", StreamBuilder::Header("1.06"), true, 106, 0},
      {"one minor digit", one_digit, false, -1, 0},
      {"20 bytes", std::vector<uint8_t>(20, 'V'), false, -1, 0},
      {"wrong prefix", with_body(std::vector<uint8_t>{'v', 'e', 'x', 'o', 'r', '3', 'D', ' ', 'V', 'e', 'r',
                                                     's', 'i', 'o', 'n', ' ', '1', '.', '0', '6', 0}),
       false, -1, 0},
      {"body cut short", truncated_body, false, 105, 0},
  };
  for (const Case& c : cases) {
    SceneStream stream;
    EXPECT_EQ(stream.LoadFileFromMemory(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.loads)
        << c.what;
    // A failed header leaves the version at -1 and -1, whose GetValue is -1 * 100 - 1 = -101. A
    // failure in the body keeps the header's version, 105.
    EXPECT_EQ(stream.GetVersion().GetValue(), c.version < 0 ? -101 : c.version) << c.what;
    EXPECT_EQ(stream.GetTopLevelCount(), c.top_level) << c.what;
  }
  SceneStream stream;
  // Null data fails whatever length is given.
  EXPECT_FALSE(stream.LoadFileFromMemory(nullptr, 40));
}
