// The field walkers: one field list gives Load, Link, Register, Save and the disk size, and
// they agree byte for byte; stored counts and link types are checked.

#include "engine/foundation/stream_fields.h"

#include <gtest/gtest.h>

#include "engine/foundation/factory_map.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/test_node.h"

namespace {

using namespace zel;
using zel_test::StreamBuilder;
using zel_test::TestNode;

class FieldsProbe : public Object {
 public:
  static const TypeRecord TYPE;

  const TypeRecord& GetTypeRecord() const override { return TYPE; }
  void Load(SceneStream& s, LinkRecord& r) override {
    Object::Load(s, r);
    FieldReader f(s, r);
    StreamFields(f);
  }
  void Link(SceneStream& s, LinkRecord& r) override {
    Object::Link(s, r);
    FieldLinker f(s, r);
    StreamFields(f);
  }
  bool Register(SceneStream& s) override {
    if (!Object::Register(s)) return false;
    FieldRegistrar f(s);
    StreamFields(f);
    return true;
  }
  void Save(SceneStream& s) override {
    Object::Save(s);
    FieldWriter f(s);
    StreamFields(f);
  }
  int32_t GetDiskSize() const override { return Object::GetDiskSize() + FieldSizer::Of(*this); }

  template <class Fields>
  void StreamFields(Fields& f) {
    f.Value(count);
    f.Value(flag);
    f.Value(position);
    f.Value(rotation);
    f.Values(weights, 2);
    f.Text(label);
    f.Link(node);
    f.Link(raw);
    f.LinkList(list);
    f.Array(samples);
    f.Value(colour_count);
    f.Sized(colours, colour_count);
  }

  int32_t count = 0;
  uint8_t flag = 0;
  Vector3f position;
  Quaternion rotation;
  float weights[2] = {};
  std::unique_ptr<char[]> label;
  Pointer<TestNode> node;
  Object* raw = nullptr;
  std::vector<Pointer<Object>> list;
  std::vector<float> samples;
  int32_t colour_count = 0;
  std::vector<ColorRGB> colours;

 protected:
  ~FieldsProbe() override = default;
};

const TypeRecord FieldsProbe::TYPE("FieldsProbe", &Object::TYPE);
[[maybe_unused]] const bool g_registered =
    (FactoryMap::Register("ZelFieldsProbe",
                          FactoryEntry{&CreateFromStreamOf<FieldsProbe>, &CreateNothing}),
     true);

// Object part of a record with no name and no controllers.
StreamBuilder& Record(StreamBuilder& b, const char* key, uint32_t id, bool top_level) {
  if (top_level) b.TopLevel();
  return b.ObjectPart(key, id, "", 0, 7, 0);
}

// The probe's fields after its Object part; the links name ids 2, 3 and a list of {2, 3}.
StreamBuilder& ProbeFields(StreamBuilder& b, int32_t list_count, int32_t node_id) {
  b.Int32(5).Byte(1).Float(1).Float(2).Float(3).Float(0.5f).Float(0.5f).Float(0.5f).Float(0.5f);
  b.Float(0.25f).Float(0.75f).String("probe").UInt32(node_id).UInt32(3);
  b.Int32(list_count);
  for (int32_t i = 0; i < list_count && i < 2; ++i) b.UInt32(2 + i);
  b.Int32(2).Float(9).Float(8);
  return b.Int32(1).Float(0.1f).Float(0.2f).Float(0.3f);
}

// A child TestNode record: value, no children, no owner.
StreamBuilder& Child(StreamBuilder& b, uint32_t id) {
  return Record(b, "ZelTestNode", id, false).Int32(42).Int32(0).UInt32(0);
}

TEST(StreamFieldsTest, LoadsEveryKindOfFieldAndSavesTheSameBytes) {
  StreamBuilder b;
  ProbeFields(Record(b, "ZelFieldsProbe", 1, true), 2, 2);
  Child(b, 2);
  Child(b, 3);

  SceneStream stream;
  ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  auto* probe = static_cast<FieldsProbe*>(Object::CastTo(stream.GetTopLevel(0), FieldsProbe::TYPE));
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->count, 5);
  EXPECT_EQ(probe->flag, 1);
  EXPECT_EQ(probe->position, Vector3f(1, 2, 3));
  EXPECT_EQ(probe->rotation, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(probe->weights[1], 0.75f);
  EXPECT_STREQ(probe->label.get(), "probe");
  ASSERT_NE(probe->node.Get(), nullptr);
  EXPECT_EQ(probe->node->value, 42);
  EXPECT_NE(probe->raw, nullptr);
  ASSERT_EQ(probe->list.size(), 2u);
  EXPECT_EQ(probe->list[0].Get(), probe->node.Get());
  EXPECT_EQ(probe->list[1].Get(), probe->raw);
  EXPECT_EQ(probe->samples, (std::vector<float>{9, 8}));
  ASSERT_EQ(probe->colours.size(), 1u);
  EXPECT_EQ(probe->colours[0], ColorRGB(0.1f, 0.2f, 0.3f));

  // Saving the probe alone registers the two children through its links and writes the same
  // bytes the builder made (ids are given in registration order: probe 1, node 2, raw 3).
  SceneStream out;
  out.AddTopLevel(probe);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(out.SaveToMemory(saved));
  EXPECT_EQ(saved, b.bytes);
  // The block is the records' disk sizes and one "Top Level" mark.
  EXPECT_EQ(out.GetDiskSize() + SceneStream::TOP_LEVEL_MARK_SIZE,
            static_cast<int32_t>(b.bytes.size()));
}

TEST(StreamFieldsTest, ALinkToAnObjectOfAnotherClassStaysEmpty) {
  StreamBuilder b;
  // The counted node slot names the probe itself, which is not a TestNode.
  ProbeFields(Record(b, "ZelFieldsProbe", 1, true), 2, 1);
  Child(b, 2);
  Child(b, 3);
  SceneStream stream;
  ASSERT_TRUE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  auto* probe = static_cast<FieldsProbe*>(stream.GetTopLevel(0));
  EXPECT_EQ(probe->node.Get(), nullptr);
  EXPECT_NE(probe->raw, nullptr);
}

TEST(StreamFieldsTest, ACountBeyondTheBlockFailsTheLoad) {
  StreamBuilder b;
  ProbeFields(Record(b, "ZelFieldsProbe", 1, true), 0x20000000, 2);
  SceneStream stream;
  EXPECT_FALSE(stream.LoadFromMemory(0, static_cast<int32_t>(b.bytes.size()), b.bytes.data()));
  EXPECT_EQ(stream.GetTopLevelCount(), 0);
}

}  // namespace
