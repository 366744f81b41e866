/*
 * Tests ParamListGroupC: loading from hand-written chunk bytes, list operations, cutting long
 * names when saving, clones against undo copies, which group copied parameters report to, effect
 * round trips, and recovery when a nested parameter fails to load. GroupBytes writes an outer
 * 0x2000 chunk, a 0x1000 header with name and flags, and one chunk for each float parameter;
 * document() closes the outer chunk and adds the magic prefix. Most tests build the group
 * two_float_group makes: group id 4 with float parameters 5 and 6, both set to 1.0. The
 * load_object and save_object helpers carry data through MemChunkWriterC bytes, and each test
 * releases the groups and copies it created.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/chunk_writer.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_list_group.h"
#include "runtime/text_param.h"
#include "runtime/vector2_param.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::load_object;
using composition_test::save_object;
using composition_test::TestEffectC;
using composition_test::with_magic;

namespace {

// A group document written by hand: chunk 0x1000 with a name, then parameter chunks.
class GroupBytes {
 public:
  // The outer 0x2000 chunk stays open until document(); the header carries the name "Stored" and
  // the flags 0x41, which LoadFindsParametersById expects.
  GroupBytes() {
    m_writer.open_memory(nullptr, 0);
    m_writer.begin_chunk(0x2000, 1);
    m_writer.begin_chunk(0x1000, 1);
    m_writer.write_string("Stored");
    m_writer.write_u32(0x41);
    m_writer.end_chunk();
  }
  // A float parameter's chunks under id 0x2000 + id with the stored type.
  void float_param(int id, uint32_t type, float value) {
    // The chunk id carries the parameter id, so parameter 6 is written as chunk 0x2006.
    m_writer.begin_chunk(0x2000 + id, 1);
    m_writer.write_u32(type);
    m_writer.begin_chunk(0x3000, 1);
    // The first float is the value a test reads back; the other three are written as fixed values.
    for (float f : {value, 0.01f, 0.0f, 0.0f}) m_writer.write_float(f);
    m_writer.end_chunk();
    m_writer.end_chunk();
  }
  ChunkWriterC& writer() { return m_writer; }
  // Ends the chunk opened in the constructor and closes the writer, so it must come after every
  // float_param call.
  std::vector<uint8_t> document() {
    m_writer.end_chunk();
    m_writer.close();
    return with_magic(m_writer.get_bytes());
  }

 private:
  MemChunkWriterC m_writer;
};

ParamListGroupC* two_float_group() {
  // Group id 4, which later tests check in clones and notifications.
  ParamListGroupC* group = ParamListGroupC::create(nullptr, "G", 4);
  group->add_parameter(FloatParamC::create(group, "five", 1.0f, 5, 0, true, 0, 0, 0.1f));
  group->add_parameter(FloatParamC::create(group, "six", 1.0f, 6, 0, true, 0, 0, 0.1f));
  return group;
}

float value_of(ParamC* param) {
  float value = 0.0f;
  // The cast assumes a FloatParamC; the value is read at time 0.
  static_cast<FloatParamC*>(param)->get_val(0, value);
  return value;
}

}  // namespace

TEST(ParamGroupTest, LoadFindsParametersById) {
  GroupBytes bytes;
  bytes.float_param(9, PARAM_TYPE_FLOAT, 9.0f);  // no parameter 9: skipped
  bytes.float_param(5, PARAM_TYPE_INT, 5.0f);    // type differs: skipped
  bytes.float_param(6, PARAM_TYPE_FLOAT, 6.0f);
  ParamListGroupC* group = two_float_group();
  auto result = load_object(bytes.document(), *group);
  // IO_END with equal depths means the reader finished at the level where it started, despite the
  // skipped chunks.
  EXPECT_EQ(result.status, IO_END);
  EXPECT_EQ(result.depth_after, result.depth_before);
  EXPECT_STREQ(group->get_name(), "Stored");
  EXPECT_EQ(group->get_flags(), 0x41u);
  // Parameter 5 keeps its default of 1.0, because its chunk was skipped.
  EXPECT_FLOAT_EQ(value_of(group->get_parameter(0)), 1.0f);
  EXPECT_FLOAT_EQ(value_of(group->get_parameter(1)), 6.0f);
  group->release();
}

TEST(ParamGroupTest, ListOperations) {
  ParamListGroupC* group = two_float_group();
  ParamC* duplicate = FloatParamC::create(group, "dup", 0, 5, 0, true, 0, 0, 0.1f);
  group->add_parameter(duplicate);
  // The null is ignored and the duplicate id 5 is kept, so the count is 3.
  group->add_parameter(nullptr);
  EXPECT_EQ(group->get_parameter_count(), 3);
  // With two parameters of id 5, find_parameter returns the one added first.
  EXPECT_STREQ(group->find_parameter(5)->get_name(), "five");
  EXPECT_EQ(group->find_parameter(42), nullptr);
  EXPECT_EQ(group->get_parameter(-1), nullptr);
  EXPECT_EQ(group->get_parameter(3), nullptr);
  // Index 7 is out of range and changes nothing.
  group->remove_parameter(7);
  group->remove_parameter(2);  // taken over by the caller
  EXPECT_EQ(group->get_parameter_count(), 2);
  // The group no longer holds the removed parameter, so the test releases it itself.
  duplicate->release();
  EXPECT_EQ(group->notify_parent(5, 0), 0);  // no parent
  group->release();
}

TEST(ParamGroupTest, NameIsSavedCutTo255Bytes) {
  ParamListGroupC* group = two_float_group();
  group->set_name(std::string(300, 'n').c_str());
  ParamListGroupC* loaded = two_float_group();
  // A 300-byte name is saved, then loaded into a second group, and comes back cut to 255 bytes.
  load_object(save_object(*group), *loaded);
  EXPECT_EQ(std::string(loaded->get_name()), std::string(255, 'n'));
  group->release();
  loaded->release();
}

TEST(ParamGroupTest, CopyClonesAndRestoreShares) {
  ParamListGroupC* group = two_float_group();
  group->set_flags(0x99);
  auto* clone = static_cast<ParamListGroupC*>(group->clone());
  EXPECT_EQ(clone->get_parameter_count(), 2);
  // The clone has parameters of its own, yet keeps the group's flags and id.
  EXPECT_NE(clone->get_parameter(0), group->get_parameter(0));
  EXPECT_EQ(clone->get_flags(), 0x99u);
  EXPECT_EQ(clone->get_id(), 4);
  auto* undo_copy = static_cast<ParamListGroupC*>(group->clone_for_undo());
  // The undo copy holds the very same parameter objects.
  EXPECT_EQ(undo_copy->get_parameter(1), group->get_parameter(1));
  undo_copy->release();
  clone->release();
  // After both copies are released, the group's shared parameter is still readable with its value
  // of 1.0.
  EXPECT_FLOAT_EQ(value_of(group->get_parameter(1)), 1.0f);
  group->release();
}

TEST(ParamGroupTest, CopiedParametersBelongToTheCopy) {
  // A copied group's parameters must tell their own group (and so their own effect) of
  // changes, never the group they were copied from.
  TestEffectC source_effect;
  TestEffectC target_effect;
  source_effect.m_notifications.clear();
  target_effect.m_notifications.clear();
  ParamListGroupC* source = ParamListGroupC::create(&source_effect, "S", 4);
  source->add_parameter(FloatParamC::create(source, "five", 1.0f, 5, 0, true, 0, 0, 0.1f));
  ParamListGroupC* target = ParamListGroupC::create(&target_effect, "T", 4);
  target->copy(source);
  ASSERT_EQ(target->get_parameter_count(), 1);
  ParamC* copied = target->get_parameter(0);
  EXPECT_EQ(copied->get_owner(), target);
  EXPECT_EQ(source->get_parameter(0)->get_owner(), source);
  // Time 7 and parameter 5 of group 4 must reach target_effect only, as the checks below show.
  static_cast<FloatParamC*>(copied)->set_val(7, 2.0f);
  EXPECT_TRUE(source_effect.m_notifications.empty());
  ASSERT_EQ(target_effect.m_notifications.size(), 1u);
  EXPECT_EQ(target_effect.m_notifications[0].group_id, 4);
  EXPECT_EQ(target_effect.m_notifications[0].param_id, 5);
  EXPECT_EQ(target_effect.m_notifications[0].time, 7);

  auto* clone = static_cast<ParamListGroupC*>(source->clone());
  // A clone's parameters belong to the clone.
  EXPECT_EQ(clone->get_parameter(0)->get_owner(), clone);
  // An undo copy shares the parameters themselves, which stay with their group.
  auto* undo_copy = static_cast<ParamListGroupC*>(source->clone_for_undo());
  EXPECT_EQ(undo_copy->get_parameter(0)->get_owner(), source);
  undo_copy->release();
  clone->release();
  target->release();
  source->release();
}

TEST(ParamGroupTest, EffectGroupsRoundTripWithAnimation) {
  TestEffectC effect;
  effect.set_name("fx");
  // Keys at times 0 and 64 on an animated position, so reading at 32 compares the interpolated
  // values.
  effect.position()->add_flags(PARAM_ANIMATED);
  effect.position()->set_val(0, Vector2C(1, 2));
  effect.position()->set_val(64, Vector2C(3, 4));
  effect.mode()->set_val(0, 3);
  effect.caption()->set_val(0, "caption");
  const std::vector<uint8_t> first = save_object(effect);
  TestEffectC loaded;
  auto result = load_object(first, loaded);
  EXPECT_EQ(result.status, IO_END);
  EXPECT_TRUE(result.errors.empty());
  Vector2C position;
  loaded.position()->get_val(32, position);
  effect.position()->get_val(32, position);
  Vector2C expected;
  effect.position()->get_val(32, expected);
  loaded.position()->get_val(32, position);
  EXPECT_EQ(position, expected);
  int mode = 0;
  loaded.mode()->get_val(0, mode);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(loaded.mode()->get_label_count(), 2);  // the stored labels replace equal ones
  // Saving the loaded effect again must give exactly the bytes first saved.
  EXPECT_EQ(save_object(loaded), first);
}

TEST(ParamGroupTest, BrokenParameterLeavesTheReaderAtItsLevel) {
  // The transform group's "Alpha" holds a controller with five channels. Its load fails
  // half-way inside nested chunks; the effect must still be at its own level afterwards,
  // so the effect's loop ends at its own chunk and the next top-level chunk is intact.
  MemChunkWriterC writer;
  // The bytes nest a transform group, parameter chunk 0x2002 and two 0x1000 chunks, whose
  // innermost content breaks the load.
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x2000, 1);
  writer.begin_chunk(0x2000, 1);  // transform group
  writer.begin_chunk(0x2002, 1);
  writer.write_u32(PARAM_TYPE_FLOAT);
  writer.begin_chunk(0x1000, 1);
  writer.write_u32(PARAM_DEFAULT_FLAG);
  writer.write_i32(60);
  writer.begin_chunk(0x1000, 1);
  for (uint8_t b : {5, 2, 1, 1}) writer.write_u8(b);
  writer.end_chunk();
  writer.end_chunk();
  writer.end_chunk();
  writer.end_chunk();
  writer.end_chunk();
  // A top-level chunk after the broken effect, which must still be reachable.
  writer.begin_chunk(0x2001, 1);
  writer.end_chunk();
  writer.close();
  TestEffectC effect;
  auto result = load_object(with_magic(writer.get_bytes()), effect);
  // The load reports a read error, yet the depth check below shows that the reader returned to its
  // starting level.
  EXPECT_EQ(result.status, IO_READ_ERROR);
  EXPECT_EQ(result.depth_after, result.depth_before);
  EXPECT_EQ(result.reader_error, IO_OK);  // not a short read: the reader goes on
  // After the failed load, the alpha controller still has one channel.
  EXPECT_EQ(effect.alpha()->get_controller()->get_num_channels(), 1);
}
