/*
 * Exercises the int, float, two- and three-component vector, colour and text parameters through
 * their create functions and default constructors. The tests cover clamping and flags, animated
 * reads and writes through the key controller, labels, text buffers, owner notification, undo
 * copies and clones, and saving and loading. Each test makes its own parameters and releases them
 * at its end. Round trips go through save_object and load_object from the composition fixture.
 * Hand-made chunks from MemChunkWriterC and ChunkBuilder probe how loading treats string lengths
 * and chunk versions.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/chunk_writer.h"
#include "runtime/color_param.h"
#include "runtime/float_key.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/text_param.h"
#include "runtime/undo.h"
#include "runtime/vector2_param.h"
#include "runtime/vector3_param.h"
#include "tests/runtime/composition_fixture.h"
#include "tests/runtime/object_document.h"

using composition_test::load_object;
using composition_test::LoadResult;
using composition_test::save_object;
using composition_test::TestEffectC;
using composition_test::with_magic;
using object_document::ChunkBuilder;

namespace {

// Undo record that keeps every copy handed to record_copy and every code given to record_object,
// so a test can see what an edit recorded. It owns the copies and releases each one when it is
// destroyed.
class ParameterRecordingUndo : public UndoC {
 public:
  ~ParameterRecordingUndo() override {
    for (EditableC* copy : copies) copy->release();
  }
  void record_copy(EditableC* copy) override { copies.push_back(copy); }
  void record_object(EditableC*, int code) override { codes.push_back(code); }
  std::vector<EditableC*> copies;
  std::vector<int> codes;
};

// Float parameter named "f" whose clamp bounds are both 0. With equal bounds no range applies, so
// the values set in later tests, such as 5 or 10, pass unchanged. The clone test reads its id back
// as 3.
FloatParamC* unclamped_float() {
  return FloatParamC::create(nullptr, "f", 0.0f, 3, 1, true, 0.0f, 0.0f, 0.01f);
}

}  // namespace

// With the clamp switch on and a range of 0 to 1, the default of 2 is cut to 1 at creation, and
// the animatable and clamp flags join the default flag. With the switch off, only the default flag
// is set and any value, here 50, is kept.
TEST(ParamTest, FloatCreationClampsOnlyWithARange) {
  FloatParamC* clamped = FloatParamC::create(nullptr, "a", 2.0f, 1, 0, true, 0.0f, 1.0f, 0.1f);
  float value = 0.0f;
  clamped->get_val(0, value);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(clamped->get_flags(), PARAM_DEFAULT_FLAG | PARAM_ANIMATABLE | PARAM_CLAMP);
  clamped->release();

  FloatParamC* free = FloatParamC::create(nullptr, "b", 2.0f, 1, 0, false, 0.0f, 0.0f, 0.1f);
  free->get_val(0, value);
  EXPECT_FLOAT_EQ(value, 2.0f);
  EXPECT_EQ(free->get_flags(), PARAM_DEFAULT_FLAG);
  free->set_val(0, 50.0f);
  free->get_val(0, value);
  EXPECT_FLOAT_EQ(value, 50.0f);
  free->release();
}

// Default constructors: an int steps by 1 and holds an int setting of 60, while floats and vectors
// step by 0.01. Controllers carry one channel per component, two for a vector2 and four for a
// colour. A colour starts with alpha 1, and a text parameter has no controller at all.
TEST(ParamTest, DefaultsOfTheConstructors) {
  IntParamC int_param;
  FloatParamC float_param;
  Vector2ParamC vector2_param;
  ColorParamC colour_param;
  TextParamC text_param;
  EXPECT_EQ(int_param.get_increment(), 1.0f);
  EXPECT_FLOAT_EQ(float_param.get_increment(), 0.01f);
  EXPECT_FLOAT_EQ(vector2_param.get_increment(), 0.01f);
  EXPECT_EQ(int_param.get_int_setting(), 60);
  EXPECT_EQ(int_param.get_flags(), PARAM_DEFAULT_FLAG);
  EXPECT_EQ(int_param.get_controller()->get_type(), CONTROLLER_TYPE_INT);
  EXPECT_EQ(vector2_param.get_controller()->get_num_channels(), 2);
  EXPECT_EQ(colour_param.get_controller()->get_num_channels(), 4);
  EXPECT_EQ(text_param.get_controller(), nullptr);
  ColorC colour;
  colour_param.get_val(0, colour);
  EXPECT_EQ(colour.a, 1.0f);
}

// With PARAM_ANIMATED set, set_val writes smooth keys instead of the stored value. Worked numbers:
// keys of 6 at tick 0 and 10 at tick 100 give the first key an out tangent of 4, and the curve
// reads 8 halfway, at tick 50. Once the flag is cleared, get_val answers the last value set, 10.
TEST(ParamTest, AnimatedSetValWritesKeys) {
  FloatParamC* param = unclamped_float();
  param->add_flags(PARAM_ANIMATED);
  param->set_val(0, 5.0f);
  param->set_val(0, 6.0f);  // the key at 0 changes, no second key
  ASSERT_EQ(param->get_controller()->get_key_count(), 1);
  EXPECT_EQ(param->get_controller()->get_key(0)->get_flags(), KEY_SMOOTH);
  param->set_val(100, 10.0f);
  ASSERT_EQ(param->get_controller()->get_key_count(), 2);
  float out = 0.0f;
  static_cast<FloatKeyC*>(param->get_controller()->get_key(0))->get_out_tangents(&out);
  EXPECT_FLOAT_EQ(out, 4.0f);  // tangents recomputed
  float value = 0.0f;
  param->get_val(50, value);
  EXPECT_FLOAT_EQ(value, 8.0f);
  param->del_flags(PARAM_ANIMATED);  // keys stay, the stored value answers
  param->get_val(50, value);
  EXPECT_FLOAT_EQ(value, 10.0f);
  param->release();
}

// After delete_key(0) the controller is left with no keys. An animated read at tick 10 then falls
// back to the default passed to create, 0.25.
TEST(ParamTest, AnimatedWithoutKeysAnswersTheStoredValue) {
  FloatParamC* param = FloatParamC::create(nullptr, "f", 0.25f, 3, 1, true, 0.0f, 0.0f, 0.01f);
  param->add_flags(PARAM_ANIMATED);
  param->get_controller()->delete_key(0);
  float value = 0.0f;
  param->get_val(10, value);
  EXPECT_FLOAT_EQ(value, 0.25f);
  param->release();
}

// Int keys are hold keys: the value stays 3 through tick 99 and jumps to 9 at tick 100. The
// pointer overload of set_val also writes a key, and it is read back past that key, at tick 250,
// as 4.
TEST(ParamTest, AnimatedIntStepsFromKeyToKey) {
  IntParamC* param = IntParamC::create(nullptr, "i", 0, 1, 1, true, 0, 0, 1);
  param->add_flags(PARAM_ANIMATED);
  param->set_val(0, 3);
  param->set_val(100, 9);
  EXPECT_EQ(param->get_controller()->get_key(0)->get_flags(), KEY_HOLD);
  int value = 0;
  param->get_val(99, value);
  EXPECT_EQ(value, 3);
  param->get_val(100, value);
  EXPECT_EQ(value, 9);
  const int pointed = 4;
  param->set_val(200, &pointed);
  param->get_val(250, value);
  EXPECT_EQ(value, 4);
  param->release();
}

// A key value of 7 written straight into the key, without going through set_val, is still clamped
// to the 0 to 1 range on read and comes back as 1.
TEST(ParamTest, AnimatedValuesAreClampedOnRead) {
  FloatParamC* param = FloatParamC::create(nullptr, "f", 0.0f, 3, 1, true, 0.0f, 1.0f, 0.01f);
  param->add_flags(PARAM_ANIMATED);
  param->set_val(0, 0.5f);
  const float too_big = 7.0f;
  static_cast<FloatKeyC*>(param->get_controller()->get_key(0))->set_values(&too_big);
  float value = 0.0f;
  param->get_val(0, value);
  EXPECT_FLOAT_EQ(value, 1.0f);
  param->release();
}

// set_val cuts each colour channel into 0 to 1: 1.5 becomes 1, -2 becomes 0, and 0.5 and 1 pass
// unchanged.
TEST(ParamTest, ColourIsAlwaysClampedToUnitRange) {
  ColorParamC* param = ColorParamC::create(nullptr, "c", ColorC(2, 2, 2, 2), 0, 0, true);
  ColorC colour;
  param->get_val(0, colour);
  EXPECT_EQ(colour.r, 2.0f);  // the default is stored unclamped
  param->set_val(0, ColorC(1.5f, -2.0f, 0.5f, 1.0f));
  param->get_val(0, colour);
  EXPECT_EQ(colour.r, 1.0f);
  EXPECT_EQ(colour.g, 0.0f);
  EXPECT_EQ(colour.b, 0.5f);
  EXPECT_EQ(colour.a, 1.0f);
  param->release();
}

// Each component clamps against its own bounds, so (5, -5, 0.5) in a -1 to 1 box reads back as (1,
// -1, 0.5). After set_min_max gives x a real range of 0 to 1, PARAM_CLAMP is set.
TEST(ParamTest, VectorsClampPerComponent) {
  Vector3ParamC* param = Vector3ParamC::create(nullptr, "v", Vector3C(5, -5, 0.5f), 0, 0, true,
                                               Vector3C(-1, -1, -1), Vector3C(1, 1, 1), 0.1f);
  Vector3C v;
  param->get_val(0, v);
  EXPECT_EQ(v, Vector3C(1, -1, 0.5f));
  param->release();
  Vector2ParamC* flat = Vector2ParamC::create(nullptr, "v", Vector2C(5, 5), 0, 0, true,
                                              Vector2C(1, 0), Vector2C(1, 0), 0.1f);
  EXPECT_EQ(flat->get_flags() & PARAM_CLAMP, 0u);  // every component equal: no clamping
  flat->set_min_max(Vector2C(0, 0), Vector2C(1, 0));
  EXPECT_NE(flat->get_flags() & PARAM_CLAMP, 0u);
  flat->release();
}

// get_min_max fills one entry per component and returns true only where a range exists. That
// covers the int's -2 to 5, the vector's per-component bounds and the colour's 0 to 1 on all four
// channels. The float with both bounds at 0 returns false, and text returns false without touching
// the arrays.
TEST(ParamTest, MinMaxAndIncrementByKind) {
  IntParamC* int_param = IntParamC::create(nullptr, "i", 0, 0, 0, true, -2, 5, 1);
  FloatParamC* float_param = FloatParamC::create(nullptr, "f", 0, 0, 0, true, 0, 0, 0.5f);
  Vector2ParamC* v2 = Vector2ParamC::create(nullptr, "v", Vector2C(), 0, 0, true, Vector2C(1, 2),
                                            Vector2C(3, 4), 0.1f);
  ColorParamC* colour = ColorParamC::create(nullptr, "c", ColorC(0, 0, 0, 1), 0, 0, true);
  TextParamC* text = TextParamC::create(nullptr, "t", "x", 0, 0);
  float min[4] = {-9, -9, -9, -9};
  float max[4] = {-9, -9, -9, -9};
  EXPECT_TRUE(int_param->get_min_max(min, max));
  EXPECT_EQ(min[0], -2.0f);
  EXPECT_EQ(max[0], 5.0f);
  EXPECT_FALSE(float_param->get_min_max(min, max));
  EXPECT_TRUE(v2->get_min_max(min, max));
  EXPECT_EQ(min[1], 2.0f);
  EXPECT_EQ(max[1], 4.0f);
  EXPECT_TRUE(colour->get_min_max(min, max));
  EXPECT_EQ(min[3], 0.0f);
  EXPECT_EQ(max[3], 1.0f);
  max[0] = -9;
  EXPECT_FALSE(text->get_min_max(min, max));
  EXPECT_EQ(max[0], -9.0f);
  // set_increment truncates for an int, so 2.9 gives 2. A colour given 5 still answers 1/256, and
  // text reports 1.
  int_param->set_increment(2.9f);
  EXPECT_EQ(int_param->get_increment(), 2.0f);
  colour->set_increment(5.0f);
  EXPECT_FLOAT_EQ(colour->get_increment(), 1.0f / 256.0f);
  EXPECT_EQ(text->get_increment(), 1.0f);
  for (ParamC* p : std::vector<ParamC*>{int_param, float_param, v2, colour, text}) p->release();
}

// Labels are kept sorted by value, and a second label for an existing value replaces its name ("b"
// becomes "B") instead of adding one. An index outside the list, such as -1 or 3, answers an empty
// name and a value of 0.
TEST(ParamTest, LabelsStaySortedByValue) {
  IntParamC param;
  param.add_label(3, "c");
  param.add_label(1, "a");
  param.add_label(2, "b");
  param.add_label(2, std::string("B"));
  ASSERT_EQ(param.get_label_count(), 3);
  EXPECT_STREQ(param.get_label_name(0), "a");
  EXPECT_STREQ(param.get_label_name(1), "B");
  EXPECT_EQ(param.get_label_value(2), 3);
  EXPECT_STREQ(param.get_label_name(3), "");
  EXPECT_STREQ(param.get_label_name(-1), "");
  EXPECT_EQ(param.get_label_value(99), 0);
  // Of these two removals, only one finds a label, so the count drops from 3 to 2.
  param.remove_label(7);
  param.remove_label(1);
  EXPECT_EQ(param.get_label_count(), 2);
  param.clear_labels();
  EXPECT_EQ(param.get_label_count(), 0);
}

// set_int_setting raises any value below 1, here 0 and -5, to 1, and keeps larger values such as
// 30.
TEST(ParamTest, IntSettingNeverBelowOne) {
  IntParamC param;
  for (int value : {0, -5}) {
    param.set_int_setting(value);
    EXPECT_EQ(param.get_int_setting(), 1);
  }
  param.set_int_setting(30);
  EXPECT_EQ(param.get_int_setting(), 30);
}

// get_val copies at most size - 1 characters plus a terminator into the buffer, yet returns the
// whole text. With size 4 the buffer holds "hel", and byte 4 keeps its 'x'. With size 8, the last
// of the eight bytes is a terminator.
TEST(ParamTest, TextValueIsAlwaysTerminated) {
  TextParamC* param = TextParamC::create(nullptr, "t", "hello", 0, 0);
  char buffer[8];
  std::memset(buffer, 'x', sizeof(buffer));
  EXPECT_STREQ(param->get_val(0, buffer, 4), "hello");
  EXPECT_STREQ(buffer, "hel");
  EXPECT_EQ(buffer[4], 'x');  // nothing past the given size
  param->get_val(0, buffer, 8);
  EXPECT_STREQ(buffer, "hello");
  EXPECT_EQ(buffer[7], '\0');
  // A null buffer with size 0 still returns the full text.
  EXPECT_STREQ(param->get_val(0, nullptr, 0), "hello");
  param->release();
}

TEST(ParamTest, SetControllerReleasesTheConstructorsController) {
  // Run under the sanitizer pass: the replaced controller must not leak, the new one is
  // released with the parameter.
  FloatParamC* param = unclamped_float();
  // The new controller holds a single key at tick 0 with the key's default value. With
  // PARAM_ANIMATED set, the read at tick 5 therefore gives 0 and overwrites the caller's 1.
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  controller->add_key_at_time(0);
  param->set_controller(controller);
  param->set_controller(controller);  // the same one again: kept, not released
  EXPECT_EQ(param->get_controller(), controller);
  param->set_flags(PARAM_DEFAULT_FLAG | PARAM_ANIMATED | PARAM_ANIMATABLE);
  float value = 1.0f;
  param->get_val(5, value);
  EXPECT_EQ(value, 0.0f);
  param->release();
}

// set_val on a parameter owned by TestEffectC reaches the effect, which logs the group, parameter
// id and time of each change. Both owned calls return 7. alpha is group 0, id 2, and caption is
// group 1.
TEST(ParamTest, NotificationReachesTheEffect) {
  TestEffectC effect;
  EXPECT_EQ(effect.alpha()->set_val(40, 0.5f), 7);
  EXPECT_EQ(effect.caption()->set_val(41, "x"), 7);
  ASSERT_EQ(effect.m_notifications.size(), 2u);
  EXPECT_EQ(effect.m_notifications[0].group_id, 0);
  EXPECT_EQ(effect.m_notifications[0].param_id, 2);
  EXPECT_EQ(effect.m_notifications[0].time, 40);
  EXPECT_EQ(effect.m_notifications[1].group_id, 1);
  FloatParamC* orphan = unclamped_float();
  EXPECT_EQ(orphan->set_val(0, 1.0f), 0);  // no owner
  orphan->release();
}

// begin_undo installs the record and returns the record it replaced, here none. It records one
// copy of the parameter, and that copy shares the parameter's controller.
TEST(ParamTest, UndoCopySharesTheControllerAndCopyClonesKeys) {
  ParameterRecordingUndo undo;
  FloatParamC* param = unclamped_float();
  param->add_flags(PARAM_ANIMATED);
  param->set_val(0, 1.0f);
  UndoC* previous = param->begin_undo(&undo);
  EXPECT_EQ(previous, nullptr);
  ASSERT_EQ(undo.copies.size(), 1u);
  auto* undo_copy = static_cast<FloatParamC*>(undo.copies[0]);
  EXPECT_EQ(undo_copy->get_controller(), param->get_controller());
  param->set_val(10, 2.0f);  // records the controller and the new key
  // Putting the previous record back ends recording. The change at tick 10 must already have left
  // codes in the record.
  param->set_undo(previous);
  EXPECT_FALSE(undo.codes.empty());

  // clone gets its own controller holding copies of both keys, and keeps the parameter's id and
  // name.
  auto* clone = static_cast<FloatParamC*>(param->clone());
  EXPECT_NE(clone->get_controller(), param->get_controller());
  EXPECT_EQ(clone->get_controller()->get_key_count(), 2);
  EXPECT_EQ(clone->get_id(), 3);
  EXPECT_STREQ(clone->get_name(), "f");
  clone->release();
  param->release();  // the undo copies in the record never release the shared controller
}

namespace {

// Saves the parameter, loads it into a fresh one of its kind and saves that again.
template <typename T>
void expect_round_trip(T* param) {
  // The reload must report no errors and leave the reader's chunk depth where it started. The
  // second save must then match the first byte for byte. The parameter passed in is released here.
  const std::vector<uint8_t> first = save_object(*param);
  T loaded;
  auto result = load_object(first, loaded);
  EXPECT_EQ(result.status, IO_OK);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_EQ(result.depth_after, result.depth_before);
  EXPECT_EQ(save_object(loaded), first) << param->get_name();
  param->release();
}

}  // namespace

// One parameter of each kind, each given the state its save carries: labels, an extra flag bit,
// keys on both sides of tick 0, an int setting, a loop end type, and a long text.
TEST(ParamTest, EveryKindRoundTrips) {
  IntParamC* int_param = IntParamC::create(nullptr, "int", 2, 1, 2, true, 0, 5, 1);
  int_param->add_label(0, "zero");
  int_param->add_label(5, std::string(300, 'l'));  // cut to 255 on save
  int_param->add_flags(PARAM_ANIMATED | 0x10000);
  int_param->set_val(0, 1);
  int_param->set_val(50, 4);
  int_param->set_int_setting(25);
  expect_round_trip(int_param);

  FloatParamC* float_param = unclamped_float();
  float_param->add_flags(PARAM_ANIMATED);
  float_param->set_val(10, 1.5f);
  float_param->set_val(-10, -1.5f);
  float_param->get_controller()->set_end_ort(ORT_LOOP);
  expect_round_trip(float_param);

  Vector2ParamC* v2 = Vector2ParamC::create(nullptr, "v2", Vector2C(1, 2), 0, 0, true,
                                            Vector2C(-5, -5), Vector2C(5, 5), 0.5f);
  expect_round_trip(v2);
  Vector3ParamC* v3 = Vector3ParamC::create(nullptr, "v3", Vector3C(1, 2, 3), 0, 0, true,
                                            Vector3C(), Vector3C(), 0.5f);
  v3->add_flags(PARAM_ANIMATED);
  v3->set_val(3, Vector3C(4, 5, 6));
  expect_round_trip(v3);
  ColorParamC* colour = ColorParamC::create(nullptr, "c", ColorC(0.1f, 0.2f, 0.3f, 0.4f), 0, 0, true);
  colour->add_flags(PARAM_ANIMATED);
  colour->set_val(3, ColorC(1, 0, 1, 0));
  expect_round_trip(colour);
  // The 1500-character text round-trips because two saves are compared; the next test shows that a
  // loaded text holds 1024 characters.
  expect_round_trip(TextParamC::create(nullptr, "t", std::string(1500, 't').c_str(), 0, 0));
}

// A text saved with 1500 characters loads back as 1024.
TEST(ParamTest, LoadedTextAndLabelsAreChecked) {
  TextParamC* long_text = TextParamC::create(nullptr, "t", std::string(1500, 'a').c_str(), 0, 0);
  TextParamC loaded;
  EXPECT_EQ(load_object(save_object(*long_text), loaded).status, IO_OK);
  char buffer[2000];
  EXPECT_EQ(std::strlen(loaded.get_val(0, buffer, sizeof(buffer))), 1024u);
  long_text->release();

  struct Case {
    uint32_t chunk;
    size_t length;
    int status;
  };
  // Hand-built chunks find the length limits. A text value of 1024 characters in chunk 0x7000
  // loads and 1025 fails. A label of 255 characters in chunk 0x2001 loads and 256 fails.
  for (const Case& c : {Case{0x7000, 1024, IO_OK}, Case{0x7000, 1025, IO_READ_ERROR},
                        Case{0x2001, 255, IO_OK}, Case{0x2001, 256, IO_READ_ERROR}}) {
    MemChunkWriterC writer;
    writer.open_memory(nullptr, 0);
    writer.begin_chunk(0x2000, 1);
    writer.begin_chunk(c.chunk, 1);
    writer.write_string(std::string(c.length, 'b').c_str());
    writer.write_i32(3);
    writer.end_chunk();
    writer.end_chunk();
    writer.close();
    const auto document = with_magic(writer.get_bytes());
    // A text value chunk is loaded into a text parameter and a label chunk into an int, the same
    // chunk ids the version test below uses.
    ParamC* param = c.chunk == 0x7000 ? static_cast<ParamC*>(new TextParamC())
                                      : static_cast<ParamC*>(new IntParamC());
    EXPECT_EQ(load_object(document, *param).status, c.status) << c.chunk << " " << c.length;
    param->release();
  }
}

namespace {

// Writes each float as its raw 32-bit pattern, the form float values take in these chunks.
void put_floats(ChunkBuilder& builder, std::initializer_list<float> values) {
  for (float value : values) builder.u32(std::bit_cast<uint32_t>(value));
}

}  // namespace

// Chunks of a version other than 1 are passed over: a header, a value and a label stored at
// version 2 leave the parameter as it was made. The same bytes at version 1 are read, so that
// the version is all that keeps them out.
TEST(ParamTest, ChunksOfAnotherVersionKeepTheDefaults) {
  // For each kind: how to make it, the id of its value chunk, and a body for that chunk that
  // differs from the made parameter's state, so that a read shows up in the next save.
  const struct {
    const char* kind;
    ParamC* (*make)();
    uint32_t value_chunk;
    void (*value)(ChunkBuilder&);
  } kinds[] = {
      {"int", []() -> ParamC* { return IntParamC::create(nullptr, "i", 2, 0, 0, true, 0, 5, 1); },
       0x2000, [](ChunkBuilder& b) { b.i32(4).i32(2).i32(-10).i32(10); }},
      {"float", []() -> ParamC* { return FloatParamC::create(nullptr, "f", 0.5f, 0, 0, true, 0, 1, 0.1f); },
       0x3000, [](ChunkBuilder& b) { put_floats(b, {7, 2, -8, 8}); }},
      {"vector2",
       []() -> ParamC* {
         return Vector2ParamC::create(nullptr, "v2", Vector2C(1, 2), 0, 0, true, Vector2C(-5, -5),
                                      Vector2C(5, 5), 0.5f);
       },
       0x4000, [](ChunkBuilder& b) { put_floats(b, {3, 4, 1, -9, -9, 9, 9}); }},
      {"vector3",
       []() -> ParamC* {
         return Vector3ParamC::create(nullptr, "v3", Vector3C(1, 2, 3), 0, 0, true,
                                      Vector3C(-5, -5, -5), Vector3C(5, 5, 5), 0.5f);
       },
       0x5000, [](ChunkBuilder& b) { put_floats(b, {3, 4, 4, 1, -9, -9, -9, 9, 9, 9}); }},
      {"colour",
       []() -> ParamC* {
         return ColorParamC::create(nullptr, "c", ColorC(0.1f, 0.2f, 0.3f, 0.4f), 0, 0, true);
       },
       0x6000, [](ChunkBuilder& b) { put_floats(b, {1, 0, 1, 0}); }},
      {"text", []() -> ParamC* { return TextParamC::create(nullptr, "t", "made", 0, 0); }, 0x7000,
       [](ChunkBuilder& b) { b.text("stored"); }},
  };
  for (const auto& kind : kinds) {
    for (const uint32_t version : {2u, 1u}) {
      SCOPED_TRACE(std::string(kind.kind) + " at version " + std::to_string(version));
      ChunkBuilder chunks;
      // Header chunk: flags with clamp and an extra bit, then an int setting of 25, which
      // get_int_setting reads back when the chunk is accepted.
      chunks.begin(0x1000, version).u32(PARAM_DEFAULT_FLAG | PARAM_CLAMP | 0x10000).i32(25).end();
      chunks.begin(kind.value_chunk, version);
      kind.value(chunks);
      chunks.end();
      // An int's label follows its value chunk.
      chunks.begin(0x2001, version).text("label").i32(3).end();
      ParamC* param = kind.make();
      // The save taken before loading is the baseline. At version 2 the later save must match it
      // and the int setting stays at its default of 60. At version 1 the later save must differ
      // and the setting becomes 25.
      const std::vector<uint8_t> made = save_object(*param);
      const LoadResult result = load_object(chunks.object_document(), *param);
      EXPECT_EQ(result.status, IO_OK);
      EXPECT_TRUE(result.errors.empty());
      if (version == 1) {
        EXPECT_NE(save_object(*param), made);
        EXPECT_EQ(param->get_int_setting(), 25);
      } else {
        EXPECT_EQ(save_object(*param), made);
        EXPECT_EQ(param->get_int_setting(), 60);
      }
      param->release();
    }
  }
}
