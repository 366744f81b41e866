// Data containers: sizes and element access, the stored record of each element type, the old
// keys, bad counts, the text tree, the buffer operations without buffer objects, and which uses
// count as changes of the elements.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using zel_test::StreamBuilder;

namespace {

// A block holding one container record under `key` (no name, no controllers).
std::vector<uint8_t> ContainerBlock(const std::string& key, int32_t count,
                                    const std::vector<float>& floats) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart(key, 1, "", 0, 1, 0);
  // The count is written apart from the floats, so a test can make it disagree with the number of
  // elements that follow.
  b.Int32(count);
  for (float f : floats) b.Float(f);
  return b.bytes;
}

}  // namespace

TEST(DataContainer, SizesFollowTheElementType) {
  struct Row {
    const char* name;
    Pointer<SmartDataContainer> container;
    int32_t element_size;
  };
  const Row rows[] = {
      {"Vector2f", new SmartVector2fDataContainer(3), 8},
      {"Vector3f", new SmartVector3fDataContainer(3), 12},
      {"ColorRGB", new SmartColorRGBDataContainer(3), 12},
      {"int", new SmartIntDataContainer(3), 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.container->GetElementSize(), row.element_size);
    // The data size is the element count times the element size, for example 3 × 12 = 36 bytes for
    // Vector3f.
    EXPECT_EQ(row.container->GetDataSize(), 3 * row.element_size);
    EXPECT_EQ(row.container->GetElementCount(), 3);
    EXPECT_NE(row.container->GetData(), nullptr);
    EXPECT_EQ(row.container->GetUsage(), SmartDataContainer::NONE);
    EXPECT_EQ(row.container->GetBufferId(), 0u);
  }
  // A default-built container holds nothing: its data is null, its size is 0 and its array pointer
  // is null.
  Pointer<SmartVector3fDataContainer> empty = new SmartVector3fDataContainer();
  EXPECT_EQ(empty->GetData(), nullptr);
  EXPECT_EQ(empty->GetDataSize(), 0);
  EXPECT_EQ(empty->GetArrayPointer(), nullptr);
}

TEST(DataContainer, ASizedIndexContainerHoldsZeros) {
  Pointer<SmartIntDataContainer> indices = new SmartIntDataContainer(5);
  // A container built with a count starts with every element zero.
  EXPECT_EQ(indices->Elements(), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

TEST(DataContainer, ElementAccessIsChecked) {
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(2);
  EXPECT_TRUE(c->Set(0, Vector3f(1, 2, 3)));
  EXPECT_TRUE(c->Set(1, Vector3f(4, 5, 6)));
  // Index 2 equals the element count, one past the last element, so Set refuses it.
  EXPECT_FALSE(c->Set(2, Vector3f(7, 8, 9)));
  Vector3f out(-1, -1, -1);
  EXPECT_TRUE(c->GetElement(1, &out));
  EXPECT_EQ(out, Vector3f(4, 5, 6));
  // The values -1, 2 and 1000 cover below zero, one past the end and far beyond the end. A failed
  // GetElement must leave its output untouched, and At must give null.
  for (int32_t bad : {-1, 2, 1000}) {
    Vector3f untouched(-1, -1, -1);
    EXPECT_FALSE(c->GetElement(bad, &untouched)) << bad;
    EXPECT_EQ(untouched, Vector3f(-1, -1, -1));
    EXPECT_EQ(c->At(bad), nullptr);
  }
  float copy[6] = {};
  // CopyData answers with the bytes it copied: 2 elements × 12 bytes = 24.
  EXPECT_EQ(c->CopyData(copy), 24);
  const float expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(memcmp(copy, expected, sizeof(copy)), 0);
}

TEST(DataContainer, CreateIfNullKeepsAContainerOrMakesAnEmptyOne) {
  Pointer<SmartVector2fDataContainer> given = new SmartVector2fDataContainer(2);
  // When given a container, CreateIfNull returns that same object and does not make a copy.
  EXPECT_EQ(SmartVector2fDataContainer::CreateIfNull(given.Get()).Get(), given.Get());
  Pointer<SmartVector3fDataContainer> made = SmartVector3fDataContainer::CreateIfNull(nullptr);
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_TRUE(made->IsEmpty());
  // A count of 1 means the returned pointer is the only holder of the new container.
  EXPECT_EQ(made->GetReferenceCount(), 1);
  EXPECT_TRUE(SmartIntDataContainer::CreateIfNull(nullptr)->IsEmpty());
}

TEST(DataContainerStream, EachTypeLoadsItsElementsInOrder) {
  struct Row {
    const char* key;
    int32_t count;
    std::vector<float> floats;  // the element words as written
  };
  const Row rows[] = {
      {"ZelSmartVector2fDataContainer", 2, {1, 2, 3, 4}},
      {"ZelSmartVector3fDataContainer", 2, {1, 2, 3, 4, 5, 6}},
      {"ZelSmartColorRGBDataContainer", 1, {0.25f, 0.5f, 0.75f}},
      // The older names of the two vector containers.
      {"ZelSmartVector3DataContainer", 1, {7, 8, 9}},
      {"ZelSmartVector2DataContainer", 1, {7, 8}},
      {"KtoSmartVector3DataContainer", 1, {-1, -2, -3}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.key);
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, ContainerBlock(row.key, row.count, row.floats)));
    auto* c = static_cast<SmartDataContainer*>(
        Object::CastTo(stream.GetTopLevel(0), SmartDataContainer::TYPE));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetElementCount(), row.count);
    // Each element word is 4 bytes, so two Vector3f elements give 6 words, which is 24 bytes.
    ASSERT_EQ(c->GetDataSize(), static_cast<int32_t>(4 * row.floats.size()));
    EXPECT_EQ(memcmp(c->GetData(), row.floats.data(), 4 * row.floats.size()), 0);
    // Loading never restores a usage or a buffer, so every loaded container has NONE and buffer 0.
    EXPECT_EQ(c->GetUsage(), SmartDataContainer::NONE);
    EXPECT_EQ(c->GetBufferId(), 0u);
  }
}

TEST(DataContainerStream, TheOldVectorKeysBecomeTheNewClasses) {
  SceneStream stream;
  ASSERT_TRUE(
      zel_test::LoadBytes(stream, ContainerBlock("ZelSmartVector3DataContainer", 1, {1, 2, 3})));
  // The type record is compared by address, so an old key must produce the new class's own record,
  // not a look-alike.
  EXPECT_EQ(&stream.GetTopLevel(0)->GetTypeRecord(), &SmartVector3fDataContainer::TYPE);
  SceneStream old2;
  ASSERT_TRUE(zel_test::LoadBytes(old2, ContainerBlock("ZelSmartVector2DataContainer", 1, {1, 2})));
  EXPECT_EQ(&old2.GetTopLevel(0)->GetTypeRecord(), &SmartVector2fDataContainer::TYPE);
}

TEST(DataContainerStream, IndicesLoadAsIntegers) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelSmartIntDataContainer", 1, "", 0, 1, 0);
  // The first Int32 is the count of 3. The three elements after it include 0x7FFFFFFF, which must
  // load unchanged.
  b.Int32(3).Int32(7).Int32(-2).Int32(0x7FFFFFFF);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* c = static_cast<SmartIntDataContainer*>(
      Object::CastTo(stream.GetTopLevel(0), SmartIntDataContainer::TYPE));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Elements(), (std::vector<int32_t>{7, -2, 0x7FFFFFFF}));
}

TEST(DataContainerStream, ACountBeyondTheBlockOrBelowZeroFailsTheLoad) {
  // A count of 3 asks for 36 bytes where only 24 exist. A count of -1 is negative. A count of
  // 0x7FFFFFFF gives a byte size that would not fit in 32 bits.
  for (int32_t count : {3, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(count);
    // Two elements are there; the count claims otherwise.
    SceneStream stream;
    EXPECT_FALSE(zel_test::LoadBytes(
        stream, ContainerBlock("ZelSmartVector3fDataContainer", count, {1, 2, 3, 4, 5, 6})));
    // A failed load leaves no top-level object behind.
    EXPECT_EQ(stream.GetTopLevelCount(), 0);
  }
}

TEST(DataContainerStream, RoundTripsKeepCountAndElementsButNoUsage) {
  Pointer<SmartVector2fDataContainer> v2 = new SmartVector2fDataContainer(2);
  v2->Set(0, Vector2f(1, 2));
  v2->Set(1, Vector2f(3, 4));
  v2->SetName("uv");
  Pointer<SmartVector3fDataContainer> v3 = new SmartVector3fDataContainer(1);
  v3->Set(0, Vector3f(1, 2, 3));
  v3->SetUsage(SmartDataContainer::STATIC);
  Pointer<SmartColorRGBDataContainer> colors = new SmartColorRGBDataContainer(1);
  colors->Set(0, ColorRGB(0.5f, 0.25f, 1));
  Pointer<SmartIntDataContainer> ints = new SmartIntDataContainer(4);
  ints->Set(3, 9);
  Pointer<SmartIntDataContainer> empty = new SmartIntDataContainer();
  // Object part (21 + key length + name length) + count + elements.
  EXPECT_EQ(v2->GetDiskSize(), 21 + 29 + 2 + 4 + 16);
  // The key "ZelSmartIntDataContainer" has 24 characters and there is no name. Four ints take 16
  // bytes.
  EXPECT_EQ(ints->GetDiskSize(), 21 + 24 + 4 + 16);
  // An empty container still writes its count, but no element bytes.
  EXPECT_EQ(empty->GetDiskSize(), 21 + 24 + 4);
  // Measured against an empty Vector2f container, v2 costs its 16 element bytes and 3 more.
  EXPECT_EQ(
      v2->GetMemorySize() -
          Pointer<SmartVector2fDataContainer>(new SmartVector2fDataContainer())->GetMemorySize(),
      16 + 3);
  // The round trip includes the empty container, so a count of 0 must also survive saving and
  // loading.
  zel_test::ExpectRoundTrip({v2.Get(), v3.Get(), colors.Get(), ints.Get(), empty.Get()});

  SceneStream stream;
  // v3 was set to STATIC before the save, yet it loads with NONE, so the usage is not part of the
  // record.
  ASSERT_TRUE(zel_test::LoadBytes(stream, zel_test::SaveObjects({v3.Get()})));
  auto* loaded = static_cast<SmartVector3fDataContainer*>(stream.GetTopLevel(0));
  EXPECT_EQ(loaded->Elements(), v3->Elements());
  EXPECT_EQ(loaded->GetUsage(), SmartDataContainer::NONE);
}

TEST(DataContainerText, ElementLinesAndTheBufferPart) {
  Pointer<SmartVector2fDataContainer> c = new SmartVector2fDataContainer(2);
  c->Set(0, Vector2f(1, 2));
  c->Set(1, Vector2f(3, 4));
  c->SetUsage(SmartDataContainer::STATIC);
  // The tree's first string is the type key, followed by one line per element as "index (fields)".
  // A null string marks the end.
  std::unique_ptr<TextTree> tree = c->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(0), "ZelSmartVector2fDataContainer");
  EXPECT_STREQ(tree->GetString(1), "0 (x: 1.000000, y: 2.000000)");
  EXPECT_STREQ(tree->GetString(2), "1 (x: 3.000000, y: 4.000000)");
  EXPECT_EQ(tree->GetString(3), nullptr);
  // The single child is the base part. Calling the base version directly, as below, reads that
  // part.
  ASSERT_EQ(tree->GetChildCount(), 1);
  // The base part names the container's usage and its buffer handle, which stays 0 without a
  // buffer.
  std::unique_ptr<TextTree> part = c->SmartDataContainer::BuildTextTree(true);
  EXPECT_STREQ(part->GetString(0), "ZelSmartDataContainer");
  EXPECT_STREQ(part->GetString(1), "VBO type = STATIC");
  EXPECT_STREQ(part->GetString(2), "VBO handle = 0");
  c->SetUsage(SmartDataContainer::DYNAMIC);
  EXPECT_STREQ(c->SmartDataContainer::BuildTextTree(true)->GetString(1), "VBO type = DYNAMIC");

  Pointer<SmartIntDataContainer> ints = new SmartIntDataContainer(1);
  ints->Set(0, -7);
  // Int elements print as "index value", without parentheses.
  EXPECT_STREQ(ints->BuildTextTree(true)->GetString(1), "0 -7");
  Pointer<SmartColorRGBDataContainer> colors = new SmartColorRGBDataContainer(1);
  colors->Set(0, ColorRGB(1, 0.5f, 0));
  EXPECT_STREQ(colors->BuildTextTree(true)->GetString(1),
               "0 (r: 1.000000, g: 0.500000, b: 0.000000)");
}

TEST(DataContainerBuffer, WithoutAContextEveryOperationSucceedsInClientMemory) {
  // 342 positions (4104 bytes) are above the threshold, but no context is current.
  Pointer<SmartVector3fDataContainer> c = new SmartVector3fDataContainer(342);
  for (SmartDataContainer::BufferUsage usage :
       {SmartDataContainer::NONE, SmartDataContainer::STATIC, SmartDataContainer::DYNAMIC}) {
    SCOPED_TRACE(usage);
    c->SetUsage(usage);
    // With no current context, every buffer call succeeds, the buffer id stays 0 and the array
    // pointer is the client data itself, whatever the usage.
    EXPECT_TRUE(c->CreateBuffer());
    EXPECT_EQ(c->GetBufferId(), 0u);
    EXPECT_TRUE(c->BindBuffer());
    EXPECT_EQ(c->GetArrayPointer(), c->GetData());
    EXPECT_TRUE(c->UnbindBuffer());
    c->ReleaseBuffer();
  }
}

TEST(DataContainerChanges, EveryWriteCountsAsAChangeAndNoReadDoes) {
  Pointer<SmartIntDataContainer> c = new SmartIntDataContainer(3);
  // The revision is read through a const reference, so the checks themselves take only the read
  // path.
  const SmartIntDataContainer& reader = *c;
  struct Row {
    const char* name;
    void (*use)(SmartIntDataContainer& c);
    bool change;
  };
  const Row rows[] = {
      {"Set", [](SmartIntDataContainer& c) { c.Set(0, 7); }, true},
      {"writable At", [](SmartIntDataContainer& c) { *c.At(1) = 8; }, true},
      {"writable Elements", [](SmartIntDataContainer& c) { c.Elements().push_back(9); }, true},
      {"MarkChanged", [](SmartIntDataContainer& c) { c.MarkChanged(); }, true},
      {"read At", [](SmartIntDataContainer& c) { (void)std::as_const(c).At(1); }, false},
      {"read Elements", [](SmartIntDataContainer& c) { (void)std::as_const(c).Elements(); },
       false},
      {"GetElement",
       [](SmartIntDataContainer& c) {
         int32_t value = 0;
         c.GetElement(0, &value);
       },
       false},
      {"GetData", [](SmartIntDataContainer& c) { (void)c.GetData(); }, false},
      {"GetArrayPointer", [](SmartIntDataContainer& c) { (void)c.GetArrayPointer(); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A row counts as a change exactly when the revision differs after its use.
    const uint64_t before = reader.GetRevision();
    row.use(*c);
    EXPECT_EQ(reader.GetRevision() != before, row.change);
  }
  // The final elements come from Set(0, 7), At(1) = 8 and the push_back of 9. Elements 2 is
  // untouched.
  EXPECT_EQ(std::as_const(*c).Elements(), (std::vector<int32_t>{7, 8, 0, 9}));

  // A load writes the elements as well.
  SceneStream stream;
  // Even an empty load with a count of 0 raises the revision above 0.
  ASSERT_TRUE(zel_test::LoadBytes(stream, ContainerBlock("ZelSmartIntDataContainer", 0, {})));
  auto* loaded = static_cast<SmartIntDataContainer*>(
      Object::CastTo(stream.GetTopLevel(0), SmartIntDataContainer::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_GT(loaded->GetRevision(), 0u);
}

TEST(DataContainerChanges, TheLargestIndexIsWorkedOutAgainOnlyAfterAChange) {
  Pointer<SmartIntDataContainer> c = new SmartIntDataContainer(4);
  c->Elements() = {3, 9, 2, 5};
  struct Row {
    int32_t count;
    int64_t largest;
  };
  // OpenGL reads the indices unsigned; counts outside the elements name no indices at all.
  const Row rows[] = {{1, 3}, {2, 9}, {4, 9}, {0, -1}, {-2, -1}, {5, -1}};
  // Count 1 sees only the 3. Counts 2 and 4 both reach the 9. Counts 0, -2 and 5, which is past
  // the 4 elements, give -1.
  for (const Row& row : rows) EXPECT_EQ(c->GetLargestIndex(row.count), row.largest) << row.count;

  // The last count asked for with these elements was 4.
  const int64_t scans = c->GetIndexScanCount();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(c->GetLargestIndex(4), 9);
  EXPECT_EQ(c->GetIndexScanCount(), scans);
  c->Set(3, -1);
  // Set counts as a change, so the indices are scanned again. Read unsigned, -1 becomes
  // 4294967295, which is larger than 9.
  EXPECT_EQ(c->GetLargestIndex(4), 4294967295);
  // Count 3 leaves out the changed last element, so the answer is 9 again. Since the count differs
  // from the last one asked for, this needs a second scan.
  EXPECT_EQ(c->GetLargestIndex(3), 9);
  EXPECT_EQ(c->GetIndexScanCount(), scans + 2);
  *c->At(1) = 1;
  // The write through At counts as a change. The largest of 3, 1 and 2 is 3, which costs one more
  // scan.
  EXPECT_EQ(c->GetLargestIndex(3), 3);
  EXPECT_EQ(c->GetIndexScanCount(), scans + 3);
}
