#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "runtime/chunk_writer.h"
#include "runtime/color.h"
#include "runtime/file_handle.h"
#include "runtime/file_key.h"
#include "runtime/float_key.h"
#include "runtime/key_controller.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/undo.h"
#include "runtime/vector3.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::load_object;
using composition_test::save_object;
using composition_test::with_magic;

namespace {

struct KeyInit {
  int time;
  float value;
  int flags;
  float ease_in = 0.0f;
  float ease_out = 0.0f;
  float tension = 0.0f;
};

// A one-channel float controller with the keys, sorted and prepared as a builder does.
KeyControllerC* make_controller(const std::vector<KeyInit>& keys, int start_ort = ORT_HOLD,
                                int end_ort = ORT_HOLD) {
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  controller->set_start_ort(start_ort);
  controller->set_end_ort(end_ort);
  for (const KeyInit& init : keys) {
    auto* key = static_cast<FloatKeyC*>(controller->add_key_at_time(init.time));
    key->set_flags(init.flags);
    key->set_values(&init.value);
    key->set_ease_in(init.ease_in);
    key->set_ease_out(init.ease_out);
    key->set_tension(init.tension);
  }
  controller->sort_keys();
  controller->prepare();
  return controller;
}

float value_at(KeyControllerC* controller, int t) {
  float value = -1234.0f;
  controller->get_float(&value, t);
  return value;
}

// Chunks without a magic, for hand-made malformed input.
class ChunkBytes {
 public:
  ChunkBytes() { m_writer.open_memory(nullptr, 0); }
  ChunkWriterC& writer() { return m_writer; }
  std::vector<uint8_t> document() {
    m_writer.close();
    return with_magic(m_writer.get_bytes());
  }

 private:
  MemChunkWriterC m_writer;
};

// An undo record that keeps what it is given and releases it at the end.
class RecordingUndo : public UndoC {
 public:
  ~RecordingUndo() override {
    for (EditableC* copy : copies) copy->release();
    for (EditableC* removed : removed_objects) removed->release();
  }
  void record_copy(EditableC* copy) override { copies.push_back(copy); }
  void record_object(EditableC* object, int code) override {
    codes.push_back(code);
    if (code == UNDO_REMOVED) removed_objects.push_back(object);
  }
  std::vector<EditableC*> copies;
  std::vector<EditableC*> removed_objects;
  std::vector<int> codes;
};

}  // namespace

TEST(KeyControllerTest, LinearKeysWithOutOfRangeTypes) {
  struct Case {
    int start_ort;
    int end_ort;
    int t;
    float expected;
  };
  const Case cases[] = {
      {ORT_HOLD, ORT_HOLD, 50, 5.0f},     {ORT_HOLD, ORT_HOLD, -20, 0.0f},
      {ORT_HOLD, ORT_HOLD, 150, 10.0f},   {ORT_HOLD, ORT_REPEAT, 150, 5.0f},
      {ORT_HOLD, ORT_REPEAT, 100, 0.0f},  {ORT_REPEAT, ORT_HOLD, -20, 8.0f},
      {ORT_HOLD, ORT_LOOP, 275, 7.5f},    {ORT_LOOP, ORT_HOLD, -100, 10.0f},
      {ORT_REPEAT, ORT_REPEAT, -100, 0.0f}, {7, 7, 150, 10.0f},  // unknown types hold
      {ORT_HOLD, ORT_HOLD, 0, 0.0f},      {ORT_HOLD, ORT_HOLD, 100, 10.0f},
  };
  for (const Case& c : cases) {
    KeyControllerC* controller =
        make_controller({{0, 0.0f, KEY_LINEAR}, {100, 10.0f, KEY_LINEAR}}, c.start_ort, c.end_ort);
    EXPECT_FLOAT_EQ(value_at(controller, c.t), c.expected)
        << "start " << c.start_ort << " end " << c.end_ort << " t " << c.t;
    controller->release();
  }
}

TEST(KeyControllerTest, EaseCurveBetweenLinearKeys) {
  // Ease out 1 and ease in 1 are halved to 0.5 each: s = 0.125, 0.5, 0.875.
  KeyControllerC* controller = make_controller(
      {{0, 0.0f, KEY_LINEAR, 0.0f, 1.0f}, {100, 10.0f, KEY_LINEAR, 1.0f, 0.0f}});
  EXPECT_FLOAT_EQ(value_at(controller, 25), 1.25f);
  EXPECT_FLOAT_EQ(value_at(controller, 50), 5.0f);
  EXPECT_FLOAT_EQ(value_at(controller, 75), 8.75f);
  controller->release();
}

TEST(KeyControllerTest, TwoSmoothKeysGetTangentsFromTheirDifference) {
  KeyControllerC* controller = make_controller({{0, 0.0f, KEY_SMOOTH}, {100, 10.0f, KEY_SMOOTH}});
  auto* first = static_cast<FloatKeyC*>(controller->get_key(0));
  auto* second = static_cast<FloatKeyC*>(controller->get_key(1));
  float out = 0.0f;
  float in = 0.0f;
  first->get_out_tangents(&out);
  second->get_in_tangents(&in);
  EXPECT_FLOAT_EQ(out, 10.0f);
  EXPECT_FLOAT_EQ(in, 10.0f);
  EXPECT_FLOAT_EQ(value_at(controller, 50), 5.0f);
  controller->release();

  // Tension 0.5 halves them.
  controller = make_controller({{0, 0.0f, KEY_SMOOTH, 0, 0, 0.5f}, {100, 10.0f, KEY_SMOOTH}});
  static_cast<FloatKeyC*>(controller->get_key(0))->get_out_tangents(&out);
  EXPECT_FLOAT_EQ(out, 5.0f);
  controller->release();
}

TEST(KeyControllerTest, TcbTangentsOfInnerAndEndKeys) {
  struct Case {
    int start_ort;
    int key;
    float in;
    float out;
  };
  // Keys (0, 0), (30, 10), (60, 20), (90, 0), all smooth.
  const Case cases[] = {
      {ORT_HOLD, 1, 10.0f, 10.0f},  // evenly spaced inner key: the mean slope
      {ORT_HOLD, 0, 0.0f, 10.0f},   // start rule: (3 * 10 - in of key 1) / 2
      {ORT_LOOP, 0, -2.0f, -8.0f},  // across the seam from keys 2, 0, 1
  };
  for (const Case& c : cases) {
    KeyControllerC* controller = make_controller({{0, 0.0f, KEY_SMOOTH},
                                                  {30, 10.0f, KEY_SMOOTH},
                                                  {60, 20.0f, KEY_SMOOTH},
                                                  {90, 0.0f, KEY_SMOOTH}},
                                                 c.start_ort, ORT_HOLD);
    auto* key = static_cast<FloatKeyC*>(controller->get_key(c.key));
    float in = 0.0f;
    float out = 0.0f;
    key->get_in_tangents(&in);
    key->get_out_tangents(&out);
    EXPECT_FLOAT_EQ(in, c.in) << "key " << c.key << " ort " << c.start_ort;
    EXPECT_FLOAT_EQ(out, c.out) << "key " << c.key << " ort " << c.start_ort;
    controller->release();
  }
}

TEST(KeyControllerTest, HoldKeyKeepsItsValueUpToTheNextKey) {
  KeyControllerC* controller = make_controller({{0, 3.0f, KEY_HOLD}, {100, 7.0f, KEY_LINEAR}});
  EXPECT_FLOAT_EQ(value_at(controller, 99), 3.0f);
  EXPECT_FLOAT_EQ(value_at(controller, 100), 7.0f);
  controller->release();
}

TEST(KeyControllerTest, IntControllerAddsHoldKeysAndTruncates) {
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_INT);
  KeyC* key = controller->add_key_at_time(0);
  EXPECT_EQ(key->get_flags(), KEY_HOLD);
  const float value = -2.9f;
  static_cast<FloatKeyC*>(key)->set_values(&value);
  int out = 0;
  controller->get_int(&out, 10);
  EXPECT_EQ(out, -2);
  controller->release();

  controller = KeyControllerC::create(CONTROLLER_TYPE_VECTOR3);
  EXPECT_EQ(controller->get_num_channels(), 3);
  EXPECT_EQ(controller->add_key_at_time(5)->get_flags(), KEY_SMOOTH);
  controller->release();
}

TEST(KeyControllerTest, NewKeyTakesTheValueAtItsTime) {
  KeyControllerC* controller = make_controller({{0, 0.0f, KEY_LINEAR}, {100, 10.0f, KEY_LINEAR}});
  auto* key = static_cast<FloatKeyC*>(controller->add_key_at_time(40));
  float value = 0.0f;
  key->get_values(&value);
  EXPECT_FLOAT_EQ(value, 4.0f);
  EXPECT_EQ(controller->get_key(1), key);  // sorted in
  controller->release();
}

TEST(KeyControllerTest, IndicesOutsideTheListAreHarmless) {
  KeyControllerC* controller = make_controller({{0, 1.0f, KEY_LINEAR}, {10, 2.0f, KEY_LINEAR}});
  EXPECT_EQ(controller->get_key(-1), nullptr);
  EXPECT_EQ(controller->get_key(2), nullptr);
  controller->delete_key(-1);
  controller->delete_key(2);
  EXPECT_EQ(controller->get_key_count(), 2);
  controller->delete_key(0);  // released: no undo record
  EXPECT_EQ(controller->get_key_count(), 1);
  EXPECT_EQ(controller->get_min_time(), 10);
  controller->release();

  KeyControllerC* empty = KeyControllerC::create(CONTROLLER_TYPE_COLOR);
  ColorC colour(9, 9, 9, 9);
  empty->get_color(&colour, 5);
  EXPECT_EQ(colour.r, 0.0f);
  EXPECT_EQ(colour.a, 0.0f);
  EXPECT_EQ(empty->get_min_time(), 0);
  EXPECT_EQ(empty->get_max_time(), 0);
  empty->release();
}

TEST(KeyControllerTest, EqualOrDisorderedKeyTimesStayFinite) {
  KeyControllerC* controller = make_controller(
      {{50, 1.0f, KEY_SMOOTH}, {50, 5.0f, KEY_SMOOTH}, {50, 9.0f, KEY_SMOOTH}}, ORT_LOOP, ORT_LOOP);
  for (int t : {INT_MIN, -1, 49, 50, 51, INT_MAX}) {
    EXPECT_TRUE(std::isfinite(value_at(controller, t))) << t;
  }
  controller->release();

  controller = make_controller({{0, 0.0f, KEY_SMOOTH}, {50, 5.0f, KEY_SMOOTH}, {100, 10.0f, KEY_SMOOTH}},
                               ORT_REPEAT, ORT_REPEAT);
  controller->get_key(0)->set_time(80);  // out of order, not sorted again
  for (int t : {INT_MIN, 0, 25, 60, 90, INT_MAX}) {
    EXPECT_TRUE(std::isfinite(value_at(controller, t))) << t;
  }
  controller->release();
}

TEST(KeyControllerTest, FileKeysSelectTheFileInForce) {
  FileHandleC a;
  FileHandleC b;
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FILE);
  static_cast<FileKeyC*>(controller->add_key_at_time(0))->set_file(&a);
  KeyC* second = controller->add_key_at_time(100);
  EXPECT_EQ(static_cast<FileKeyC*>(second)->get_file(), &a);  // copied from the key in force
  EXPECT_EQ(second->get_flags(), KEY_FILE);
  static_cast<FileKeyC*>(second)->set_file(&b);
  static_cast<FileKeyC*>(second)->set_offset(10);
  static_cast<FileKeyC*>(second)->set_scale(2.0f);

  struct Case {
    int t;
    FileHandleC* file;
    int local;
  };
  const Case cases[] = {{-10, &a, -10}, {0, &a, 0}, {99, &a, 99}, {100, &b, 20}, {105, &b, 30}};
  for (const Case& c : cases) {
    FileHandleC* file = nullptr;
    int local = 0;
    controller->eval_file(file, local, c.t);
    EXPECT_EQ(file, c.file) << c.t;
    EXPECT_EQ(local, c.local) << c.t;
  }
  float values[4] = {1, 1, 1, 1};
  controller->get_value(values, 50);  // a file controller has no numeric value
  controller->release();
}

TEST(KeyControllerTest, UndoRecordReceivesAddedAndRemovedKeys) {
  RecordingUndo undo;
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  controller->set_undo(&undo);
  controller->add_key_at_time(0);
  controller->add_key_at_time(10);
  controller->delete_key(0);
  EXPECT_EQ(undo.codes, (std::vector<int>{UNDO_ADDED, UNDO_ADDED, UNDO_REMOVED}));
  EXPECT_EQ(controller->get_key_count(), 1);
  controller->set_undo(nullptr);
  controller->release();
}

TEST(KeyControllerTest, CopyClonesKeysAndUndoCopySharesThem) {
  KeyControllerC* source = make_controller({{0, 1.0f, KEY_LINEAR}, {10, 2.0f, KEY_LINEAR}},
                                           ORT_REPEAT, ORT_LOOP);
  auto* clone = static_cast<KeyControllerC*>(source->clone());
  ASSERT_EQ(clone->get_key_count(), 2);
  EXPECT_NE(clone->get_key(0), source->get_key(0));
  EXPECT_EQ(clone->get_start_ort(), ORT_REPEAT);
  EXPECT_EQ(clone->get_end_ort(), ORT_LOOP);
  EXPECT_FLOAT_EQ(value_at(clone, 5), 1.5f);

  auto* undo_copy = static_cast<KeyControllerC*>(source->clone_for_undo());
  EXPECT_EQ(undo_copy->get_source(), source);
  EXPECT_EQ(undo_copy->get_key(0), source->get_key(0));
  undo_copy->release();  // must leave the shared keys alone
  EXPECT_FLOAT_EQ(value_at(source, 5), 1.5f);
  clone->release();
  source->release();
}

TEST(KeyControllerTest, SaveLoadSaveGivesTheSameBytes) {
  KeyControllerC* source = make_controller(
      {{40, 4.0f, KEY_SMOOTH | KEY_TRANSIENT, 0.25f, 0.5f, 0.1f}, {-5, 1.0f, KEY_LINEAR},
       {90, 2.0f, KEY_HOLD}},
      ORT_LOOP, ORT_REPEAT);
  const std::vector<uint8_t> first = save_object(*source);
  KeyControllerC* loaded = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  auto result = load_object(first, *loaded);
  EXPECT_EQ(result.status, IO_OK);
  EXPECT_TRUE(result.errors.empty());
  ASSERT_EQ(loaded->get_key_count(), 3);
  EXPECT_EQ(loaded->get_key(0)->get_time(), -5);
  EXPECT_EQ(loaded->get_key(1)->get_flags(), KEY_SMOOTH);  // the transient bit is not saved
  EXPECT_EQ(loaded->get_start_ort(), ORT_LOOP);
  for (int t : {-10, 0, 20, 40, 60, 95, 200}) {
    EXPECT_FLOAT_EQ(value_at(loaded, t), value_at(source, t)) << t;
  }
  EXPECT_EQ(save_object(*loaded), first);
  loaded->release();
  source->release();
}

TEST(KeyControllerTest, LoadSortsKeysAndComputesTangents) {
  ChunkBytes bytes;
  ChunkWriterC& w = bytes.writer();
  w.begin_chunk(0x2000, 1);
  w.begin_chunk(0x1000, 1);
  for (uint8_t b : {1, 2, 1, 1}) w.write_u8(b);
  w.end_chunk();
  for (auto [time, value] : {std::pair{100, 10.0f}, std::pair{0, 0.0f}}) {
    w.begin_chunk(0x2000, 1);
    w.write_u8(2);
    w.write_u8(1);
    w.write_float(value);
    w.write_i32(time);
    w.write_u8(KEY_SMOOTH);
    for (int i = 0; i < 5; ++i) w.write_float(0.0f);
    w.end_chunk();
  }
  w.end_chunk();
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  EXPECT_EQ(load_object(bytes.document(), *controller).status, IO_OK);
  ASSERT_EQ(controller->get_key_count(), 2);
  EXPECT_EQ(controller->get_key(0)->get_time(), 0);
  float out = 0.0f;
  static_cast<FloatKeyC*>(controller->get_key(0))->get_out_tangents(&out);
  EXPECT_FLOAT_EQ(out, 10.0f);
  controller->release();
}

namespace {

// A controller chunk list: header bytes, then one key chunk given by the callback.
template <typename WriteKeys>
std::vector<uint8_t> controller_document(uint8_t channels, uint8_t type, WriteKeys write_keys) {
  ChunkBytes bytes;
  ChunkWriterC& w = bytes.writer();
  w.begin_chunk(0x2000, 1);
  w.begin_chunk(0x1000, 1);
  for (uint8_t b : {channels, type, uint8_t{1}, uint8_t{1}}) w.write_u8(b);
  w.end_chunk();
  write_keys(w);
  w.end_chunk();
  w.begin_chunk(0x9999, 1);  // a later chunk at the outer level
  w.end_chunk();
  return bytes.document();
}

void write_float_key(ChunkWriterC& w, uint8_t channels, int time) {
  w.begin_chunk(0x2000, 1);
  w.write_u8(2);
  w.write_u8(channels);
  for (int i = 0; i < channels; ++i) w.write_float(1.0f);
  w.write_i32(time);
  w.write_u8(KEY_LINEAR);
  for (int i = 0; i < 5; ++i) w.write_float(0.0f);
  w.end_chunk();
}

void write_file_key(ChunkWriterC& w, int time, int index) {
  w.begin_chunk(0x3000, 1);
  w.write_u8(2);
  w.write_i32(time);
  w.write_u8(KEY_FILE);
  w.write_i32(0);
  w.write_float(1.0f);
  w.write_i32(index);
  w.end_chunk();
}

}  // namespace

TEST(KeyControllerTest, MalformedControllerChunks) {
  struct Case {
    const char* what;
    int controller_type;
    std::vector<uint8_t> document;
    int status;
    int keys;
    int patches;
  };
  const Case cases[] = {
      {"five channels", CONTROLLER_TYPE_COLOR,
       controller_document(5, 5, [](ChunkWriterC& w) { write_float_key(w, 5, 0); }), IO_READ_ERROR,
       0, 0},
      {"key count differs from the controller's", CONTROLLER_TYPE_FLOAT,
       controller_document(1, 2, [](ChunkWriterC& w) {
         write_float_key(w, 1, 0);
         write_float_key(w, 4, 10);
       }),
       IO_READ_ERROR, 1, 0},
      {"file key in a float controller", CONTROLLER_TYPE_FLOAT,
       controller_document(1, 2, [](ChunkWriterC& w) {
         write_file_key(w, 0, 3);
         write_float_key(w, 1, 5);
       }),
       IO_OK, 1, 0},
      {"float key in a file controller", CONTROLLER_TYPE_FILE,
       controller_document(0, 6, [](ChunkWriterC& w) {
         write_float_key(w, 0, 0);
         write_file_key(w, 7, 2);
       }),
       IO_OK, 1, 1},
  };
  for (const Case& c : cases) {
    KeyControllerC* controller = KeyControllerC::create(c.controller_type);
    auto result = load_object(c.document, *controller);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.depth_after, result.depth_before) << c.what;
    EXPECT_EQ(controller->get_key_count(), c.keys) << c.what;
    EXPECT_EQ(result.patch_count, c.patches) << c.what;
    EXPECT_LE(controller->get_num_channels(), FloatKeyC::MAX_CHANNELS) << c.what;
    for (int i = 0; i < controller->get_key_count(); ++i) {
      const bool file_key = controller->get_key(i)->get_kind() == KeyC::Kind::file_key;
      EXPECT_EQ(file_key, c.controller_type == CONTROLLER_TYPE_FILE) << c.what;
    }
    controller->release();
  }
}

TEST(KeyControllerTest, ChannelCountKeptAsStored) {
  // A float controller stored with two channels keeps them.
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  auto document = controller_document(2, 2, [](ChunkWriterC& w) { write_float_key(w, 2, 0); });
  EXPECT_EQ(load_object(document, *controller).status, IO_OK);
  EXPECT_EQ(controller->get_num_channels(), 2);
  Vector3C v(5, 5, 5);
  controller->get_vector3(&v, 0);
  EXPECT_EQ(v.x, 1.0f);
  EXPECT_EQ(v.y, 1.0f);
  EXPECT_EQ(v.z, 0.0f);
  controller->release();
}

TEST(KeyRecordTest, TimeSegmentKeyVersions) {
  struct Case {
    uint8_t version;
    int status;
    int time;
  };
  for (const Case& c : {Case{1, IO_OK, 77}, Case{2, IO_OK, 77}, Case{3, IO_OK, 0}}) {
    ChunkBytes bytes;
    ChunkWriterC& w = bytes.writer();
    w.begin_chunk(0x2000, 1);
    w.write_u8(c.version);
    if (c.version == 1) {
      w.write_u8(3);
      for (int i = 0; i < 3; ++i) w.write_float(9.0f);
    }
    w.write_i32(77);
    w.write_u8(KEY_HOLD);
    w.end_chunk();
    KeyC key;
    EXPECT_EQ(load_object(bytes.document(), key).status, c.status);
    EXPECT_EQ(key.get_time(), c.time) << int(c.version);
  }
}
