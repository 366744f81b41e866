// The exposed-parameter container: group numbering and order, parameter records, hidden flags,
// copies and undo copies, and its document chunks (hand-built bytes, round trips, broken input).

#include "engine/foundation/exposed_param_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/exposed_param_group.h"
#include "runtime/chunk_reader.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/text_param.h"

namespace {

using zel::ExposedParamContainer;
using zel::ExposedParamGroup;
using Bytes = std::vector<uint8_t>;

// Little-endian chunk bytes written by hand: begin/end nest and fill in the sizes.
class Chunks {
 public:
  // Writes the id and the version, then a zero size that End overwrites later. The offset pushed
  // is where that size field starts, so every Begin needs a matching End, nested like brackets.
  Chunks& Begin(uint32_t id, uint32_t version) {
    U32(id).U32(version);
    m_open.push_back(bytes.size());
    return U32(0);
  }
  // Fills in the size of the chunk opened most recently, and the size covers the whole chunk
  // including its 12 header bytes. The id starts 8 bytes before the size field, which is where the
  // +8 comes from. Example: Begin(0x500, 1).U16(1).End() at the start of bytes stores 14, which is
  // 12 header bytes plus 2 payload bytes.
  Chunks& End() {
    size_t at = m_open.back();
    m_open.pop_back();
    uint32_t size = static_cast<uint32_t>(bytes.size() - at + 8);
    // The size is stored low byte first, the same order U32 uses.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(size >> (8 * i));
    return *this;
  }
  Chunks& U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Chunks& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Chunks& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  // Text is a 16-bit byte count followed by the raw characters with no terminator, so it must be
  // shorter than 65536 bytes to keep its length. Empty text is just two zero bytes.
  Chunks& Text(const std::string& text) {
    U16(static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // bytes holds only chunks. The document puts the magic in front of them, because Load's reader
  // checks the magic before it reads any chunk.
  Bytes Document() const {
    Bytes out(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
  }

  Bytes bytes;

 private:
  // Holds the offsets of the size fields of chunks that have begun but not yet ended, with the
  // innermost last.
  std::vector<size_t> m_open;
};

// Returns -1 when the reader will not open the bytes, else the container's own load result.
// Callers compare that result with IO_OK or with a specific IO error.
int Load(const Bytes& document, ExposedParamContainer& container) {
  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK) {
    return -1;
  }
  return container.load(&reader);
}

// The save result is checked in here, so a failed save flags the test but still returns whatever
// bytes were written. The round-trip test feeds those bytes straight back to Load.
Bytes Save(ExposedParamContainer& container) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  EXPECT_EQ(container.save(&writer), IO_OK);
  writer.close();
  return writer.get_bytes();
}

// 99 is the id a parameter keeps when AddParameter turns it away, as the missing-group test
// checks.
FloatParamC* NewFloat(const char* name, float value) {
  return FloatParamC::create(nullptr, name, value, 99, 0, true, 0.0f, 0.0f, 0.01f);
}

// A document of two groups: named group 1000 "Lamp" (a text parameter and a parameter of an
// unknown type 9) and numbered group 5 with no parameters; one record (77, 0) -> (1000, 0).
Chunks LampDocument(int32_t stored_parameter_count = 2) {
  // Three top-level chunks. 0x500 holds a stored counter of 1. 0x1000 holds the group count, then
  // each group as an id followed by a 0x1500 body. 0x2000 holds the lookup records.
  Chunks c;
  c.Begin(0x500, 1).U16(1).End();
  c.Begin(0x1000, 1).U16(2);
  // Group 1000's body is a 0x1000 part with a name and two flag words, then a 0x1500 parameter
  // list whose count comes from the argument.
  c.I32(1000).Begin(0x1500, 1);
  c.Begin(0x1000, 1).Text("Lamp").U32(0x40).I32(0x1040).End();
  // The default of 2 matches the two parameter chunks below. Passing 3 makes the count promise a
  // parameter that never comes.
  c.Begin(0x1500, 1).I32(stored_parameter_count);
  // Type 6, name "Label", style 3. The load makes this a text parameter. Its nested 0x1000 and
  // 0x7000 chunks carry the base part and the text value "hello".
  c.Begin(0x2000, 1).I32(6).Text("Label").I32(3);
  c.Begin(0x1000, 1).U32(0x80).I32(60).End();
  c.Begin(0x7000, 1).Text("hello").End();
  c.End();
  // This chunk carries type 9, which the load passes over, so Lamp ends up with only one
  // parameter.
  c.Begin(0x2001, 1).I32(9).Text("Odd").I32(0).U32(0xDEADBEEF).End();
  c.End();
  c.End();
  // Group 5 has only its 0x1000 part, with an empty name, and no parameter list.
  c.I32(5).Begin(0x1500, 1).Begin(0x1000, 1).Text("").U32(0x40).I32(0x40).End().End();
  c.End();
  // One record: the key (77, 0) names parameter 0 of group 1000.
  c.Begin(0x2000, 1).U16(1).I32(77).I32(0).I32(1000).I32(0).End();
  return c;
}

TEST(ExposedParamContainerTest, NamedGroupsAreCaseSensitiveAndNumberedFrom1000) {
  ExposedParamContainer container;
  // Named groups are numbered from 1000 in the order they are made. "box" differs from "Box" by
  // case, so it gets 1001, and asking for "Box" again returns its existing id.
  EXPECT_EQ(container.FindOrAddNamedGroup("Box"), 1000);
  EXPECT_EQ(container.FindOrAddNamedGroup("box"), 1001);
  EXPECT_EQ(container.FindOrAddNamedGroup("Box"), 1000);
  EXPECT_EQ(container.GetGroupCount(), 2);
  EXPECT_STREQ(container.FindGroup(1001)->get_name(), "box");
  // Clear drops the numbering as well as the groups, so the next named group gets 1000 again.
  container.Clear();
  EXPECT_EQ(container.GetGroupCount(), 0);
  EXPECT_EQ(container.FindOrAddNamedGroup("box"), 1000);
}

TEST(ExposedParamContainerTest, GroupsAreOfferedInAscendingIdOrder) {
  // Whatever order the groups come in, the index space is the ascending ids.
  const std::vector<std::vector<int32_t>> orders = {{5, 1000, 1001}, {1000, 5, 1001},
                                                    {1000, 1001, 5}};
  for (const auto& order : orders) {
    ExposedParamContainer container;
    for (int32_t id : order) {
      // Group 5 is added with an explicit id. The others go through the named path, which gives
      // out 1000 and then 1001 in call order.
      if (id == 5) {
        EXPECT_EQ(container.FindOrAddGroup(5, "numbered"), 5);
      } else {
        container.FindOrAddNamedGroup(id == 1000 ? "first" : "second");
      }
    }
    ASSERT_EQ(container.GetGroupCount(), 3);
    EXPECT_EQ(container.GetGroup(0), container.FindGroup(5));
    EXPECT_EQ(container.GetGroup(1), container.FindGroup(1000));
    EXPECT_EQ(container.GetGroup(2), container.FindGroup(1001));
    // An index out of range on either side gives nullptr.
    EXPECT_EQ(container.GetGroup(3), nullptr);
    EXPECT_EQ(container.GetGroup(-1), nullptr);
  }
}

TEST(ExposedParamContainerTest, NewGroupsTakeTheCountAsIdAndTheOwnerAsParent) {
  ExposedParamContainer container;
  EXPECT_EQ(container.FindOrAddGroup(7, "seven"), 7);
  // The owner is only stored and compared here, so any non-null pointer value will do.
  auto* owner = reinterpret_cast<EffectC*>(0x1234);
  container.SetOwner(owner);
  // Group 3 is made after SetOwner and group 7 before it, so only group 3 has the owner as its
  // parent.
  EXPECT_EQ(container.FindOrAddGroup(3, "three"), 3);
  // An existing id returns that same id and keeps its first name, "seven".
  EXPECT_EQ(container.FindOrAddGroup(7, "ignored"), 7);
  // A group's own id is the group count at the moment it was made: 0 for group 7 and 1 for group
  // 3. It is unrelated to the id passed in.
  EXPECT_EQ(container.FindGroup(7)->get_id(), 0);
  EXPECT_EQ(container.FindGroup(7)->get_parent(), nullptr);
  EXPECT_STREQ(container.FindGroup(7)->get_name(), "seven");
  EXPECT_EQ(container.FindGroup(3)->get_id(), 1);
  EXPECT_EQ(container.FindGroup(3)->get_parent(), owner);
  EXPECT_EQ(container.GetOwner(), owner);
}

TEST(ExposedParamContainerTest, AddParameterNumbersRecordsAndKeepsTheFirstRecordOfAPair) {
  ExposedParamContainer container;
  int32_t group = container.FindOrAddNamedGroup("Sphere");
  FloatParamC* first = NewFloat("first", 1.0f);
  FloatParamC* second = NewFloat("second", 2.0f);
  // AddParameter returns the parameter's index in its group and also writes that index as the
  // parameter's id. A last argument of true leaves the parameter unhidden; false sets
  // EXPOSED_PARAM_HIDDEN.
  EXPECT_EQ(container.AddParameter(10, 1025, group, first, true), 0);
  EXPECT_EQ(container.AddParameter(10, 1025, group, second, false), 1);
  EXPECT_EQ(first->get_id(), 0);
  EXPECT_EQ(second->get_id(), 1);
  EXPECT_EQ(first->get_owner(), container.FindGroup(group));
  EXPECT_EQ(first->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
  EXPECT_EQ(second->get_flags() & zel::EXPOSED_PARAM_HIDDEN, zel::EXPOSED_PARAM_HIDDEN);
  EXPECT_EQ(container.FindGroup(group)->get_parameter_count(), 2);
  // Two records share the key (10, 1025), and lookup returns the one added first.
  EXPECT_EQ(container.FindParameter(10, 1025), first);
  EXPECT_EQ(container.GetParameter(group, 1), second);
  EXPECT_EQ(container.GetParameter(group, -1), nullptr);
  EXPECT_EQ(container.GetParameter(group, 2), nullptr);
  EXPECT_EQ(container.GetParameter(999, 0), nullptr);
  EXPECT_EQ(container.FindParameter(10, 0), nullptr);
  EXPECT_EQ(container.FindParameter(11, 1025), nullptr);
}

TEST(ExposedParamContainerTest, AddParameterToAMissingGroupLeavesTheParameterAlone) {
  ExposedParamContainer container;
  container.FindOrAddGroup(5, "five");
  FloatParamC* param = NewFloat("lost", 1.0f);
  // Group 6 does not exist, so the add returns -1 and leaves the id, owner and hidden flag
  // untouched.
  EXPECT_EQ(container.AddParameter(1, 2, 6, param, false), -1);
  EXPECT_EQ(param->get_id(), 99);
  EXPECT_EQ(param->get_owner(), nullptr);
  EXPECT_EQ(param->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
  EXPECT_EQ(container.FindParameter(1, 2), nullptr);
  EXPECT_EQ(container.AddParameter(1, 2, 5, nullptr, true), -1);
  // The failed add did not take the parameter, so the test releases it itself.
  param->release();
}

TEST(ExposedParamContainerTest, GroupsOfOnlyHiddenParametersAreHidden) {
  ExposedParamContainer container;
  int32_t hidden = container.FindOrAddNamedGroup("hidden");
  int32_t mixed = container.FindOrAddNamedGroup("mixed");
  int32_t empty = container.FindOrAddNamedGroup("empty");
  container.AddParameter(1, 0, hidden, NewFloat("a", 0), false);
  container.AddParameter(2, 0, hidden, NewFloat("b", 0), false);
  container.AddParameter(3, 0, mixed, NewFloat("c", 0), false);
  container.AddParameter(4, 0, mixed, NewFloat("d", 0), true);
  // The flag is set by hand here so that the update has to clear it, not only set it.
  container.FindGroup(mixed)->add_flags(zel::EXPOSED_PARAM_HIDDEN);
  // A group becomes hidden when every one of its parameters is hidden, and that includes a group
  // with no parameters. One visible parameter clears the flag.
  container.UpdateHiddenFlags();
  EXPECT_NE(container.FindGroup(hidden)->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
  EXPECT_EQ(container.FindGroup(mixed)->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
  EXPECT_NE(container.FindGroup(empty)->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
}

TEST(ExposedParamContainerTest, LoadsHandBuiltChunks) {
  ExposedParamContainer container;
  ASSERT_EQ(Load(LampDocument().Document(), container), IO_OK);
  ASSERT_EQ(container.GetGroupCount(), 2);
  EXPECT_EQ(container.GetGroup(0), container.FindGroup(5));
  ExposedParamGroup* lamp = container.FindGroup(1000);
  ASSERT_NE(lamp, nullptr);
  EXPECT_STREQ(lamp->get_name(), "Lamp");
  // The flags after the group part are the ones that count.
  EXPECT_EQ(lamp->get_flags(), 0x1040u);
  // The parameter of type 9 is passed over.
  ASSERT_EQ(lamp->get_parameter_count(), 1);
  // The record (77, 0) -> (1000, 0) resolves to Lamp's only parameter. Its id is renumbered to its
  // index, 0.
  ParamC* found = container.FindParameter(77, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found, lamp->get_parameter(0));
  ASSERT_EQ(found->get_type(), PARAM_TYPE_TEXT);
  EXPECT_STREQ(found->get_name(), "Label");
  EXPECT_EQ(found->get_id(), 0);
  EXPECT_EQ(found->get_style(), 3);
  EXPECT_EQ(found->get_owner(), lamp);
  EXPECT_STREQ(static_cast<TextParamC*>(found)->get_val(0, nullptr, 0), "hello");
  // The stored counter goes on numbering named groups.
  EXPECT_EQ(container.FindOrAddNamedGroup("Other"), 1001);
}

TEST(ExposedParamContainerTest, SaveLoadSaveGivesTheSameBytes) {
  ExposedParamContainer original;
  // Two records share the key 42 with different second numbers, and a third sits in numbered group
  // 3. Together they cover both kinds of group and all three parameter types.
  int32_t group = original.FindOrAddNamedGroup("Cube");
  original.FindOrAddGroup(3, "three");
  FloatParamC* scale = NewFloat("scale", 0.5f);
  original.AddParameter(42, 1027, group, scale, false);
  original.AddParameter(42, 1029, group,
                        IntParamC::create(nullptr, "visible", 1, 0, 0, true, 0, 0, 1), true);
  original.AddParameter(43, 7, 3, TextParamC::create(nullptr, "note", "text", 0, 0), true);
  Bytes saved = Save(original);

  ExposedParamContainer loaded;
  ASSERT_EQ(Load(saved, loaded), IO_OK);
  // The second save matches the first byte for byte. That shows the load keeps everything the save
  // writes, including the order and the named-group counter.
  EXPECT_EQ(Save(loaded), saved);
  ParamC* loaded_scale = loaded.FindParameter(42, 1027);
  ASSERT_NE(loaded_scale, nullptr);
  ASSERT_EQ(loaded_scale->get_type(), PARAM_TYPE_FLOAT);
  float value = 0.0f;
  static_cast<FloatParamC*>(loaded_scale)->get_val(0, value);
  EXPECT_EQ(value, 0.5f);
  // scale was added with false, so it comes back hidden.
  EXPECT_NE(loaded_scale->get_flags() & zel::EXPOSED_PARAM_HIDDEN, 0u);
  EXPECT_EQ(loaded.FindOrAddNamedGroup("Next"), 1001);
}

TEST(ExposedParamContainerTest, BrokenChunksFailWithoutCrashing) {
  Bytes whole = LampDocument().Document();
  // Every cut of the document is an error (the third chunk never completes).
  for (size_t cut = DOCUMENT_MAGIC_LENGTH; cut < whole.size(); ++cut) {
    ExposedParamContainer container;
    Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_NE(Load(part, container), IO_OK) << "cut at " << cut;
  }
  // Counts that promise more than follows.
  struct Case {
    const char* what;
    Chunks chunks;
  };
  Chunks more_parameters = LampDocument(3);
  Chunks more_groups;
  // Here the counter is 0 and the group count says 2, but only group 4 follows, and the record
  // list after it is empty.
  more_groups.Begin(0x500, 1).U16(0).End();
  more_groups.Begin(0x1000, 1).U16(2).I32(4).Begin(0x1500, 1).End().End();
  more_groups.Begin(0x2000, 1).U16(0).End();
  const Case cases[] = {{"parameter count 3 of 2", more_parameters},
                        {"group count 2 of 1", more_groups}};
  for (const Case& c : cases) {
    ExposedParamContainer container;
    // Both cases must fail with IO_READ_ERROR in particular, not just with any error.
    EXPECT_EQ(Load(c.chunks.Document(), container), IO_READ_ERROR) << c.what;
  }
}

TEST(ExposedParamContainerTest, CopyMakesIndependentGroups) {
  ExposedParamContainer original;
  int32_t group = original.FindOrAddNamedGroup("Cone");
  original.AddParameter(8, 1, group, NewFloat("height", 2.0f), true);
  ExposedParamContainer copy;
  copy.FindOrAddNamedGroup("replaced");
  // copy throws away "replaced" and rebuilds everything from original. That is why the count is 1,
  // the group keeps the original's id 1000, and the next named group is 1001.
  copy.copy(&original);
  ASSERT_EQ(copy.GetGroupCount(), 1);
  EXPECT_NE(copy.FindGroup(group), original.FindGroup(group));
  EXPECT_STREQ(copy.FindGroup(group)->get_name(), "Cone");
  ParamC* copied = copy.FindParameter(8, 1);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, original.FindParameter(8, 1));
  float value = 0.0f;
  static_cast<FloatParamC*>(copied)->get_val(0, value);
  EXPECT_EQ(value, 2.0f);
  EXPECT_EQ(copy.FindOrAddNamedGroup("Next"), 1001);
}

TEST(ExposedParamContainerTest, RestoringFromAnUndoCopyKeepsTheSharedGroups) {
  ExposedParamContainer container;
  int32_t group = container.FindOrAddNamedGroup("Torus");
  container.AddParameter(9, 1, group, NewFloat("radius", 3.0f), true);
  // The undo copy is taken before "added later" exists, so restoring it removes that group. The
  // copy is deleted before the radius is read, so that read checks that the restored container
  // works without the undo copy.
  EditableC* undo = container.clone_for_undo();
  container.FindOrAddNamedGroup("added later");
  container.restore(undo);
  delete undo;
  // The group both shared is still there (and readable); the later one is gone.
  ASSERT_EQ(container.GetGroupCount(), 1);
  ParamC* radius = container.FindParameter(9, 1);
  ASSERT_NE(radius, nullptr);
  float value = 0.0f;
  static_cast<FloatParamC*>(radius)->get_val(0, value);
  EXPECT_EQ(value, 3.0f);
  // The counter goes back to its value when the clone was made, so the next name takes 1001 again.
  EXPECT_EQ(container.FindOrAddNamedGroup("again"), 1001);
}

TEST(ExposedParamGroupTest, RemoveParameterKeepsTheOrder) {
  ExposedParamGroup group;
  FloatParamC* a = NewFloat("a", 0);
  FloatParamC* b = NewFloat("b", 0);
  FloatParamC* c = NewFloat("c", 0);
  group.AddParameter(a);
  // The null parameter is not added, so the list is a, b, c. Indexes 3 and -1 are out of range and
  // are ignored. Removing index 0 leaves b, c, which the checks below confirm.
  group.AddParameter(nullptr);
  group.AddParameter(b);
  group.AddParameter(c);
  group.RemoveParameter(3);
  group.RemoveParameter(-1);
  group.RemoveParameter(0);
  ASSERT_EQ(group.get_parameter_count(), 2);
  EXPECT_EQ(group.get_parameter(0), b);
  EXPECT_EQ(group.get_parameter(1), c);
  EXPECT_EQ(group.get_parameter(2), nullptr);
  EXPECT_EQ(group.notify_parent(0, 0), 0);
  // a was taken out of the group, so the test releases it itself.
  a->release();
}

}  // namespace
