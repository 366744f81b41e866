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
  float continuity = 0.0f;
  float bias = 0.0f;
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
    key->set_continuity(init.continuity);
    key->set_bias(init.bias);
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

// Loaded float keys share storage blocks, yet each is released on its own: here from the
// middle of a controller, through an undo record after its controller and reader are gone,
// and across more keys than one block holds.
TEST(KeyControllerTest, LoadedKeysAreReleasedOneByOne) {
  std::vector<KeyInit> inits;
  for (int i = 0; i < 600; ++i) inits.push_back({i * 10, static_cast<float>(i), KEY_SMOOTH});
  KeyControllerC* source = make_controller(inits);
  const std::vector<uint8_t> bytes = save_object(*source);
  KeyControllerC* loaded = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  ASSERT_EQ(load_object(bytes, *loaded).status, IO_OK);
  ASSERT_EQ(loaded->get_key_count(), 600);
  EXPECT_EQ(save_object(*loaded), bytes);

  RecordingUndo undo;
  loaded->set_undo(&undo);
  for (int i : {599, 300, 0}) loaded->delete_key(i);
  loaded->set_undo(nullptr);
  for (int i : {200, 100}) loaded->delete_key(i);
  EXPECT_EQ(loaded->get_key_count(), 595);
  EXPECT_FLOAT_EQ(value_at(loaded, 4000), 400.0f);
  loaded->release();

  ASSERT_EQ(undo.removed_objects.size(), 3u);
  auto* kept = static_cast<FloatKeyC*>(undo.removed_objects[1]);
  EXPECT_EQ(kept->get_time(), 3000);
  float value = 0.0f;
  kept->get_values(&value);
  EXPECT_FLOAT_EQ(value, 300.0f);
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

// A document may store its keys in any order, however many: they load sorted by time, keys
// on one time in their stored order, in n log n (a list of keys stored backwards once took
// quadratic time, minutes for a few hundred thousand).
TEST(KeyControllerTest, KeysStoredBackwardsLoadSortedAndStable) {
  constexpr int kPairs = 100000;
  ChunkBytes bytes;
  ChunkWriterC& w = bytes.writer();
  w.begin_chunk(0x2000, 1);
  w.begin_chunk(0x1000, 1);
  for (uint8_t b : {1, 2, 1, 1}) w.write_u8(b);
  w.end_chunk();
  for (int i = kPairs - 1; i >= 0; --i) {
    for (int copy = 0; copy < 2; ++copy) {  // two keys a time, told apart by their value
      w.begin_chunk(0x2000, 1);
      w.write_u8(2);
      w.write_u8(1);
      w.write_float(static_cast<float>(copy));
      w.write_i32(i * 10);
      w.write_u8(KEY_LINEAR);
      for (int k = 0; k < 5; ++k) w.write_float(0.0f);
      w.end_chunk();
    }
  }
  w.end_chunk();
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FLOAT);
  ASSERT_EQ(load_object(bytes.document(), *controller).status, IO_OK);
  ASSERT_EQ(controller->get_key_count(), 2 * kPairs);
  for (int i = 0; i < 2 * kPairs; ++i) {
    auto* key = static_cast<FloatKeyC*>(controller->get_key(i));
    float value = -1.0f;
    key->get_values(&value);
    ASSERT_EQ(key->get_time(), i / 2 * 10) << i;
    ASSERT_EQ(value, static_cast<float>(i % 2)) << i;
  }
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
      {"key with more channels than the controller", CONTROLLER_TYPE_FLOAT,
       controller_document(1, 2, [](ChunkWriterC& w) {
         write_float_key(w, 1, 0);
         write_float_key(w, 4, 10);
       }),
       IO_OK, 2, 0},
      {"key with fewer channels than the controller", CONTROLLER_TYPE_COLOR,
       controller_document(4, 5, [](ChunkWriterC& w) {
         write_float_key(w, 1, 0);
         write_float_key(w, 3, 10);
         write_float_key(w, 4, 20);
       }),
       IO_OK, 3, 0},
      {"key with five channels", CONTROLLER_TYPE_FLOAT,
       controller_document(1, 2, [](ChunkWriterC& w) {
         write_float_key(w, 1, 0);
         write_float_key(w, 5, 10);
       }),
       IO_READ_ERROR, 1, 0},
      {"key without channels", CONTROLLER_TYPE_FLOAT,
       controller_document(1, 2, [](ChunkWriterC& w) {
         write_float_key(w, 0, 0);
         write_float_key(w, 1, 10);
       }),
       IO_READ_ERROR, 0, 0},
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

namespace {

void write_float_key_values(ChunkWriterC& w, const std::vector<float>& values, int time, int flags) {
  w.begin_chunk(0x2000, 1);
  w.write_u8(2);
  w.write_u8(static_cast<uint8_t>(values.size()));
  for (float value : values) w.write_float(value);
  w.write_i32(time);
  w.write_u8(static_cast<uint8_t>(flags));
  for (int i = 0; i < 5; ++i) w.write_float(0.0f);
  w.end_chunk();
}

}  // namespace

TEST(KeyControllerTest, KeysKeepTheirOwnChannelCount) {
  // A three-channel controller whose keys were stored with one, four and two channels: each
  // key answers the channels it has, the ones it lacks read as 0, and the controller reads
  // its own three.
  KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_VECTOR3);
  const auto document = controller_document(3, 4, [](ChunkWriterC& w) {
    write_float_key_values(w, {7.0f}, 0, KEY_LINEAR);
    write_float_key_values(w, {1.0f, 2.0f, 3.0f, 4.0f}, 100, KEY_LINEAR);
    write_float_key_values(w, {-6.0f, 8.0f}, 200, KEY_HOLD);
  });
  ASSERT_EQ(load_object(document, *controller).status, IO_OK);
  ASSERT_EQ(controller->get_key_count(), 3);
  EXPECT_EQ(controller->get_num_channels(), 3);
  const int counts[] = {1, 4, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<FloatKeyC*>(controller->get_key(i))->channel_count(), counts[i]) << i;
  }
  struct Case {
    int t;
    Vector3C expected;
  } cases[] = {
      {0, Vector3C(7, 0, 0)},
      {50, Vector3C(4, 1, 1.5f)},  // halfway from (7, 0, 0) to (1, 2, 3)
      {100, Vector3C(1, 2, 3)},    // the fourth channel is the key's, not the controller's
      {150, Vector3C(-2.5f, 5, 1.5f)},
      {200, Vector3C(-6, 8, 0)},
  };
  for (const Case& c : cases) {
    Vector3C v(99, 99, 99);
    controller->get_vector3(&v, c.t);
    EXPECT_FLOAT_EQ(v.x, c.expected.x) << c.t;
    EXPECT_FLOAT_EQ(v.y, c.expected.y) << c.t;
    EXPECT_FLOAT_EQ(v.z, c.expected.z) << c.t;
  }
  // get_values copies the key's own count.
  float values[5] = {9, 9, 9, 9, 9};
  static_cast<FloatKeyC*>(controller->get_key(2))->get_values(values);
  EXPECT_EQ(values[1], 8.0f);
  EXPECT_EQ(values[2], 9.0f);
  // Saved back with the counts they were loaded with.
  KeyControllerC* again = KeyControllerC::create(CONTROLLER_TYPE_VECTOR3);
  ASSERT_EQ(load_object(save_object(*controller), *again).status, IO_OK);
  EXPECT_EQ(static_cast<FloatKeyC*>(again->get_key(0))->channel_count(), 1);
  EXPECT_EQ(static_cast<FloatKeyC*>(again->get_key(1))->channel_count(), 4);
  again->release();
  controller->release();
}

TEST(KeyControllerTest, KeysOnOneTimeNeverWrap) {
  // With every key at t = 50 there is no range to wrap into, whatever the out-of-range
  // types: before the keys the first key's value holds, from their time on the last's.
  const int types[] = {0, ORT_HOLD, ORT_REPEAT, ORT_LOOP, 7};
  struct Case {
    int t;
    float expected;
  } cases[] = {{INT_MIN, 1.0f}, {-1000, 1.0f}, {49, 1.0f}, {50, 9.0f}, {51, 9.0f}, {1000, 9.0f},
               {INT_MAX, 9.0f}};
  for (const int flags : {KEY_LINEAR, KEY_SMOOTH, KEY_HOLD}) {
    for (const int start : types) {
      for (const int end : types) {
        KeyControllerC* controller =
            make_controller({{50, 1.0f, flags}, {50, 5.0f, flags}, {50, 9.0f, flags}}, start, end);
        for (const Case& c : cases) {
          EXPECT_EQ(value_at(controller, c.t), c.expected)
              << "flags " << flags << " start " << start << " end " << end << " t " << c.t;
        }
        controller->release();
      }
    }
  }
  // File keys alike: the first key's file before, the last key's from their time on.
  FileHandleC a;
  FileHandleC c;
  for (const int start : types) {
    for (const int end : types) {
      KeyControllerC* controller = KeyControllerC::create(CONTROLLER_TYPE_FILE);
      controller->set_start_ort(start);
      controller->set_end_ort(end);
      for (FileHandleC* file : {&a, static_cast<FileHandleC*>(nullptr), &c}) {
        static_cast<FileKeyC*>(controller->add_key_at_time(50))->set_file(file);
      }
      struct FileCase {
        int t;
        FileHandleC* file;
        int local;
      } file_cases[] = {{-1000, &a, -1050}, {49, &a, -1}, {50, &c, 0}, {1000, &c, 950}};
      for (const FileCase& fc : file_cases) {
        FileHandleC* file = nullptr;
        int local = 0;
        controller->eval_file(file, local, fc.t);
        EXPECT_EQ(file, fc.file) << "start " << start << " end " << end << " t " << fc.t;
        EXPECT_EQ(local, fc.local) << "start " << start << " end " << end << " t " << fc.t;
      }
      controller->release();
    }
  }
}

namespace {

// Four smooth keys, unevenly spaced, tension, continuity and bias 0:
//   K0 (0, 2), K1 (10, 10), K2 (30, 20), K3 (40, 0).
// Tangents worked out from the rules:
//   K1, TCB from K0, K1, K2: H = (30 - 0) / 2 = 15, alpha = 10 / 15 = 2/3, beta = 20 / 15 = 4/3,
//     k = 1/2, Dp = 10 - 2 = 8, Dn = 20 - 10 = 10:
//     in1 = 1/2 * 2/3 * (8 + 10) = 6,  out1 = 1/2 * 4/3 * 18 = 12.
//   K2, TCB from K1, K2, K3: H = (40 - 10) / 2 = 15, alpha = 20 / 15 = 4/3, beta = 10 / 15 = 2/3,
//     Dp = 20 - 10 = 10, Dn = 0 - 20 = -20:
//     in2 = 1/2 * 4/3 * (10 - 20) = -20/3,  out2 = 1/2 * 2/3 * (-10) = -10/3.
//   K0, start rule: out0 = 1/2 * (3 * (10 - 2) - in1) = 1/2 * (24 - 6) = 9.
//   K3, end rule: in3 = 1/2 * (3 * (0 - 20) - out2) = 1/2 * (-60 + 10/3) = -85/3.
// Hermite weights: at s = 1/2: h00 = h01 = 1/2, h10 = 1/8, h11 = -1/8;
//   at s = 1/4: h00 = 27/32, h01 = 5/32, h10 = 9/64, h11 = -3/64;
//   at s = 4/5: h00 = 0.104, h01 = 0.896, h10 = 0.032, h11 = -0.128.
std::vector<KeyInit> four_smooth_keys(int first_flags = KEY_SMOOTH, int last_flags = KEY_SMOOTH) {
  return {{0, 2.0f, first_flags}, {10, 10.0f, KEY_SMOOTH}, {30, 20.0f, KEY_SMOOTH},
          {40, 0.0f, last_flags}};
}

float in_tangent(KeyControllerC* controller, int i) {
  float value = -1234.0f;
  static_cast<FloatKeyC*>(controller->get_key(i))->get_in_tangents(&value);
  return value;
}

float out_tangent(KeyControllerC* controller, int i) {
  float value = -1234.0f;
  static_cast<FloatKeyC*>(controller->get_key(i))->get_out_tangents(&value);
  return value;
}

}  // namespace

TEST(KeyControllerTest, FourSmoothKeysFollowTheHermiteCurve) {
  KeyControllerC* controller = make_controller(four_smooth_keys());
  EXPECT_NEAR(out_tangent(controller, 0), 9.0f, 1e-5);
  EXPECT_NEAR(in_tangent(controller, 1), 6.0f, 1e-5);
  EXPECT_NEAR(out_tangent(controller, 1), 12.0f, 1e-5);
  EXPECT_NEAR(in_tangent(controller, 2), -20.0f / 3.0f, 1e-5);
  EXPECT_NEAR(out_tangent(controller, 2), -10.0f / 3.0f, 1e-5);
  EXPECT_NEAR(in_tangent(controller, 3), -85.0f / 3.0f, 1e-5);
  struct Case {
    int t;
    float expected;
  } cases[] = {
      // s = 1/2 in K0..K1: 1/2 * 2 + 1/2 * 10 + 1/8 * 9 - 1/8 * 6 = 6.375 (a straight line
      // gives 6, swapped tangents 4.5).
      {5, 6.375f},
      // s = 1/4 in K1..K2: 27/32 * 10 + 5/32 * 20 + 9/64 * 12 - 3/64 * (-20/3)
      //   = 8.4375 + 3.125 + 1.6875 + 0.3125 = 13.5625 (a straight line gives 12.5).
      {15, 13.5625f},
      // s = 1/2 in K2..K3: 1/2 * 20 + 1/8 * (-10/3) - 1/8 * (-85/3) = 10 + 25/8 = 13.125.
      {35, 13.125f},
      // s = 4/5 in K2..K3: 0.104 * 20 + 0.032 * (-10/3) + 0.128 * 85/3 = 2.08 + 3.52 = 5.6.
      {38, 5.6f},
      {0, 2.0f},
      {10, 10.0f},
      {30, 20.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(value_at(controller, c.t), c.expected, 1e-4) << c.t;
  controller->release();
}

TEST(KeyControllerTest, TensionContinuityAndBiasOfAnInnerKey) {
  // K0 (0, 0), K1 (10, 10), K2 (30, 40), all smooth; the table sets K1's shape. With
  // alpha = 2/3, beta = 4/3, Dp = 10, Dn = 30, k = (1 - T) / 2,
  //   ap = alpha + |C| - |C| alpha, bn = beta + |C| - |C| beta:
  //   in  = k (1 - C)(1 + B) ap Dp + k (1 + C)(1 - B) ap Dn
  //   out = k (1 + C)(1 + B) bn Dp + k (1 - C)(1 - B) bn Dn
  struct Case {
    float tension;
    float continuity;
    float bias;
    float in;
    float out;
  } cases[] = {
      // 1/2 * 2/3 * 40 = 40/3; 1/2 * 4/3 * 40 = 80/3.
      {0.0f, 0.0f, 0.0f, 40.0f / 3.0f, 80.0f / 3.0f},
      // k = 1/4 halves both.
      {0.5f, 0.0f, 0.0f, 20.0f / 3.0f, 40.0f / 3.0f},
      // ap = 5/6, bn = 7/6: in = 1/4 * 5/6 * 10 + 3/4 * 5/6 * 30 = 125/6,
      //   out = 3/4 * 7/6 * 10 + 1/4 * 7/6 * 30 = 105/6.
      {0.0f, 0.5f, 0.0f, 125.0f / 6.0f, 105.0f / 6.0f},
      // |C| in ap and bn, the sign in the weights: in = 3/4 * 5/6 * 10 + 1/4 * 5/6 * 30 = 75/6,
      //   out = 1/4 * 7/6 * 10 + 3/4 * 7/6 * 30 = 175/6.
      {0.0f, -0.5f, 0.0f, 75.0f / 6.0f, 175.0f / 6.0f},
      // in = 3/4 * 2/3 * 10 + 1/4 * 2/3 * 30 = 10, out = 3/4 * 4/3 * 10 + 1/4 * 4/3 * 30 = 20.
      {0.0f, 0.0f, 0.5f, 10.0f, 20.0f},
      // in = 1/4 * 2/3 * 10 + 3/4 * 2/3 * 30 = 50/3, out = 1/4 * 4/3 * 10 + 3/4 * 4/3 * 30 = 100/3.
      {0.0f, 0.0f, -0.5f, 50.0f / 3.0f, 100.0f / 3.0f},
      // k = 0.4, ap = 0.8, bn = 1.2: in = 0.4 * 0.6 * 0.7 * 0.8 * 10 + 0.4 * 1.4 * 1.3 * 0.8 * 30
      //   = 1.344 + 17.472; out = 0.4 * 1.4 * 0.7 * 1.2 * 10 + 0.4 * 0.6 * 1.3 * 1.2 * 30
      //   = 4.704 + 11.232.
      {0.2f, 0.4f, -0.3f, 18.816f, 15.936f},
  };
  for (const Case& c : cases) {
    KeyControllerC* controller =
        make_controller({{0, 0.0f, KEY_SMOOTH},
                         {10, 10.0f, KEY_SMOOTH, 0.0f, 0.0f, c.tension, c.continuity, c.bias},
                         {30, 40.0f, KEY_SMOOTH}});
    EXPECT_NEAR(in_tangent(controller, 1), c.in, 1e-4)
        << "T " << c.tension << " C " << c.continuity << " B " << c.bias;
    EXPECT_NEAR(out_tangent(controller, 1), c.out, 1e-4)
        << "T " << c.tension << " C " << c.continuity << " B " << c.bias;
    controller->release();
  }
}

TEST(KeyControllerTest, EaseBendsTheTimeOfASmoothSegment) {
  // The four smooth keys, segment K1..K2 (tangents 12 and -20/3), with ease on its ends.
  struct Case {
    float ease_out_1;
    float ease_in_2;
    int t;
    float expected;
  } cases[] = {
      // a = 1/2, b = 0, g = 1 / 1.5 = 2/3. u = 1/4 < a: s = g u^2 / a = 1/12;
      //   h00 = 1694/1728, h01 = 34/1728, h10 = 121/1728, h11 = -11/1728:
      //   (16940 + 680 + 1452 + 220/3) / 1728 = 14359/1296.
      {0.5f, 0.0f, 15, 14359.0f / 1296.0f},
      // u = 1/2, a <= u < 1 - b: s = g (2u - a) = 1/3; h = 20/27, 7/27, 4/27, -2/27:
      //   (200 + 140 + 48 + 40/3) / 27 = 1204/81.
      {0.5f, 0.0f, 20, 1204.0f / 81.0f},
      // a = 0, b = 1/2, g = 2/3. u = 9/10 >= 1 - b: s = 1 - g (1 - u)^2 / b = 74/75; with
      //   r = 1/75: h00 = 3r^2 - 2r^3 = 223/421875, h01 = 421652/421875, h10 = s r^2 =
      //   74/421875, h11 = -s^2 r = -5476/421875:
      //   (2230 + 8433040 + 888 + 109520/3) / 421875 = 25417994/1265625.
      {0.0f, 0.5f, 28, 25417994.0f / 1265625.0f},
      // No ease: s = u = 1/4, as in the four-key test.
      {0.0f, 0.0f, 15, 13.5625f},
  };
  for (const Case& c : cases) {
    std::vector<KeyInit> keys = four_smooth_keys();
    keys[1].ease_out = c.ease_out_1;
    keys[2].ease_in = c.ease_in_2;
    KeyControllerC* controller = make_controller(keys);
    EXPECT_NEAR(value_at(controller, c.t), c.expected, 1e-4)
        << "ease out " << c.ease_out_1 << " ease in " << c.ease_in_2 << " t " << c.t;
    controller->release();
  }
}

TEST(KeyControllerTest, TheLastKeyUnderEveryEndType) {
  // The four smooth keys. Without a loop the last key takes the end rule (in3 = -85/3); a
  // loop computes it across the seam from K2, K3 and K1: tn = 10 <= tp = 30 becomes
  // 10 + 40 = 50, H = (50 - 30) / 2 = 10, alpha = beta = 1, Dp = 0 - 20, Dn = 10 - 0:
  // in3 = out3 = 1/2 * (-20 + 10) = -5. At t = 35 (s = 1/2): 10 + 1/8 * (-10/3) - 1/8 * in3,
  // 13.125 for the end rule, 10 - 5/12 + 5/8 = 10.208333 for the loop. Repeating types wrap
  // 40 to 0 (the first key, 2), 45 to 5 (6.375) and 75 to 35.
  struct Case {
    int end_ort;
    float in3;
    float at_35;
    float at_40;
    float at_45;
    float at_75;
  } cases[] = {
      {ORT_HOLD, -85.0f / 3.0f, 13.125f, 0.0f, 0.0f, 0.0f},
      {ORT_REPEAT, -85.0f / 3.0f, 13.125f, 2.0f, 6.375f, 13.125f},
      {ORT_LOOP, -5.0f, 10.208333f, 2.0f, 6.375f, 10.208333f},
      {0, -85.0f / 3.0f, 13.125f, 0.0f, 0.0f, 0.0f},  // an unknown type holds
  };
  for (const Case& c : cases) {
    KeyControllerC* controller = make_controller(four_smooth_keys(), ORT_HOLD, c.end_ort);
    EXPECT_NEAR(in_tangent(controller, 3), c.in3, 1e-4) << c.end_ort;
    if (c.end_ort == ORT_LOOP) {
      EXPECT_NEAR(out_tangent(controller, 3), -5.0f, 1e-4);
    }
    EXPECT_NEAR(value_at(controller, 35), c.at_35, 1e-4) << c.end_ort;
    EXPECT_NEAR(value_at(controller, 40), c.at_40, 1e-4) << c.end_ort;
    EXPECT_NEAR(value_at(controller, 45), c.at_45, 1e-4) << c.end_ort;
    EXPECT_NEAR(value_at(controller, 75), c.at_75, 1e-4) << c.end_ort;
    controller->release();
  }
}

TEST(KeyControllerTest, LinearAndSmoothKeysSideBySide) {
  struct Case {
    const char* what;
    int first_flags;
    int last_flags;
    int start_ort;
    float out0;
    float at_5;
    float in3;
    float at_35;
  } cases[] = {
      // A linear first key still gets the start rule from its smooth neighbour (out0 = 9), and
      // the segment is a Hermite curve, not a line (6.375, not 6), whatever the start type.
      {"linear then smooth", KEY_LINEAR, KEY_SMOOTH, ORT_HOLD, 9.0f, 6.375f, -85.0f / 3.0f, 13.125f},
      {"linear then smooth, loop", KEY_LINEAR, KEY_SMOOTH, ORT_LOOP, 9.0f, 6.375f, -85.0f / 3.0f,
       13.125f},
      // A smooth first key under a loop takes the seam instead: tp = 30 - 40 = -10, tn = 10 + 40
      //   = 50, H = 30, alpha = 1/3, beta = 5/3, Dp = 2 - 20 = -18, Dn = 8:
      //   out0 = 1/2 * 5/3 * (-10) = -25/3, so t = 5 gives 6 + 1/8 * (-25/3) - 3/4 = 4.208333.
      {"smooth, loop", KEY_SMOOTH, KEY_SMOOTH, ORT_LOOP, -25.0f / 3.0f, 4.208333f, -85.0f / 3.0f,
       13.125f},
      // A linear last key gets the end rule from its smooth neighbour.
      {"smooth then linear", KEY_SMOOTH, KEY_LINEAR, ORT_HOLD, 9.0f, 6.375f, -85.0f / 3.0f, 13.125f},
  };
  for (const Case& c : cases) {
    KeyControllerC* controller =
        make_controller(four_smooth_keys(c.first_flags, c.last_flags), c.start_ort, ORT_HOLD);
    EXPECT_NEAR(out_tangent(controller, 0), c.out0, 1e-4) << c.what;
    EXPECT_NEAR(value_at(controller, 5), c.at_5, 1e-4) << c.what;
    EXPECT_NEAR(in_tangent(controller, 3), c.in3, 1e-4) << c.what;
    EXPECT_NEAR(value_at(controller, 35), c.at_35, 1e-4) << c.what;
    controller->release();
  }
  // Two linear keys stay a line.
  KeyControllerC* controller =
      make_controller({{0, 2.0f, KEY_LINEAR}, {10, 10.0f, KEY_LINEAR}, {30, 20.0f, KEY_SMOOTH}});
  EXPECT_FLOAT_EQ(value_at(controller, 5), 6.0f);
  controller->release();
}
