/*
 * Tests the runtime's composition model: time segments, scenes, layers and effects. Most tests
 * build chunked bytes with MemChunkWriterC, load them through the composition fixture's helpers,
 * and check the objects that result; round-trip tests also save the loaded objects again and
 * require identical bytes. segment_with builds a keyed segment, and layer_document writes one
 * layer chunk holding effect chunks, optionally with a damaged controller in the second.
 * build_document fills a two-layer scene whose animated effects refer to two image files, and
 * several scene tests reuse it for cloning and visibility checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/chunk_writer.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/key.h"
#include "runtime/layer.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/scene.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"
#include "tests/runtime/composition_fixture.h"

using composition_test::load_document;
using composition_test::load_object;
using composition_test::save_document;
using composition_test::save_object;
using composition_test::TestEffectC;
using composition_test::TestImageImportableC;
using composition_test::with_magic;

namespace {

// Returns a new heap segment that the caller must release. Keys are given as absolute ticks and
// stored relative to the offset, which is set first for that reason.
TimeSegmentC* segment_with(int offset, const std::vector<int>& ticks) {
  auto* segment = new TimeSegmentC();
  segment->set_offset(offset);
  for (int tick : ticks) segment->add_key(tick);
  return segment;
}

// One layer chunk with the given effect chunks (class id words) inside, in stored order.
std::vector<uint8_t> layer_document(const std::vector<ClassIdC>& classes, bool break_second) {
  // The bytes look like a saved document: the layer chunk is wrapped by with_magic, which the
  // scene test below strips off again.
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x2000, 1);
  for (size_t i = 0; i < classes.size(); ++i) {
    // Each effect chunk holds the class id as two words and a stored name, then a 0x1000 chunk
    // with the effect's own name ("effect 0", "effect 1", ...) and a flag word.
    writer.begin_chunk(0x2000, 1);
    writer.write_u32(classes[i].get_id_a());
    writer.write_u32(classes[i].get_id_b());
    writer.write_string("Stored Name");
    writer.begin_chunk(0x1000, 1);
    writer.write_string(("effect " + std::to_string(i)).c_str());
    writer.write_u32(0x24);
    writer.end_chunk();
    if (break_second && i == 1) {  // a controller with five channels deep inside
      writer.begin_chunk(0x2000, 1);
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
    }
    // Closes the effect chunk, so the damaged controller sits inside the second effect, after its
    // name chunk.
    writer.end_chunk();
  }
  writer.end_chunk();
  writer.close();
  return with_magic(writer.get_bytes());
}

}  // namespace

// Keys pair up into open and shut: visible from an even key up to, but not at, the next one. With
// {0,50,80}, tick 90 is still hidden because the unpaired 80 opens nothing. An empty segment is
// never visible, and a tick more than INT32_MAX past the offset is expected hidden.
TEST(TimeSegmentTest, VisibilityAtTicks) {
  struct Case {
    int offset;
    std::vector<int> keys;
    int tick;
    bool visible;
  };
  const Case cases[] = {
      {100, {100, 150}, 99, false}, {100, {100, 150}, 100, true}, {100, {100, 150}, 149, true},
      {100, {100, 150}, 150, false}, {0, {0, 50, 80}, 49, true},  {0, {0, 50, 80}, 50, false},
      {0, {0, 50, 80}, 90, false},  {0, {}, 0, false},            {0, {10, 20, 30, 40}, 35, true},
      {0, {10, 20, 30, 40}, 25, false}, {-2000000000, {0, 10}, INT32_MAX, false},
  };
  for (const Case& c : cases) {
    TimeSegmentC* segment = segment_with(c.offset, c.keys);
    EXPECT_EQ(segment->is_visible(c.tick), c.visible) << c.offset << " at " << c.tick;
    segment->release();
  }
}

// Offset 100 with keys at 300 and 200 sorts to stored times 100 and 200; get_key_time adds the
// offset back, giving 200, while find_key takes absolute ticks and needs an exact match.
TEST(TimeSegmentTest, KeyTimesAreRelativeToTheOffset) {
  TimeSegmentC* segment = segment_with(100, {300, 200});
  EXPECT_EQ(segment->get_key(0)->get_time(), 100);
  EXPECT_EQ(segment->get_key_time(0), 200);
  EXPECT_EQ(segment->find_key(300), segment->get_key(1));
  EXPECT_EQ(segment->find_key(301), nullptr);
  // Moving key 1 from 300 to 150 re-sorts the keys into 150, 200, so index 0 now reads 150.
  segment->set_key_time(1, 150);  // re-sorted
  EXPECT_EQ(segment->get_key_time(0), 150);
  EXPECT_EQ(segment->get_key(2), nullptr);
  // Indices past the end give null for the key and 0 for its time.
  EXPECT_EQ(segment->get_key_time(7), 0);
  // A negative index changes nothing; deleting index 0 leaves one key.
  segment->delete_key(-1);
  segment->delete_key(0);
  EXPECT_EQ(segment->get_key_count(), 1);
  segment->release();
}

// Versions 1 and 2 of the offset chunk set the offset to 42, while version 3 leaves it at 0.
// Version 1 also carries a second integer that must be consumed for the key chunk after it to be
// read.
TEST(TimeSegmentTest, OffsetChunkVersions) {
  struct Case {
    uint32_t version;
    int offset;
    int keys;
  };
  for (const Case& c : {Case{1, 42, 1}, Case{2, 42, 1}, Case{3, 0, 1}}) {
    MemChunkWriterC writer;
    writer.open_memory(nullptr, 0);
    writer.begin_chunk(0x2000, 1);
    writer.begin_chunk(0x1000, c.version);
    writer.write_i32(42);
    if (c.version == 1) writer.write_i32(-1);  // read and dropped
    writer.end_chunk();
    writer.begin_chunk(0x2000, 1);
    writer.write_u8(2);
    writer.write_i32(5);
    writer.write_u8(0);
    writer.end_chunk();
    writer.end_chunk();
    writer.close();
    TimeSegmentC segment;
    auto result = load_object(with_magic(writer.get_bytes()), segment);
    EXPECT_EQ(result.status, IO_OK);
    EXPECT_EQ(segment.get_offset(), c.offset) << c.version;
    EXPECT_EQ(segment.get_key_count(), c.keys) << c.version;
  }
}

// Keys are sorted by time on load, and keys with equal times keep their stored order: the flags
// byte tells such keys apart, so stored times 10 (flags 2) and 10 (flags 4) must load in that
// order.
TEST(TimeSegmentTest, LoadedKeysAreSortedStably) {
  struct Case {
    std::vector<std::pair<int, int>> stored;  // time, flags
    std::vector<std::pair<int, int>> loaded;
  };
  const Case cases[] = {
      {{{10, 1}, {20, 2}, {30, 3}}, {{10, 1}, {20, 2}, {30, 3}}},
      {{{30, 1}, {10, 2}, {20, 3}, {10, 4}}, {{10, 2}, {10, 4}, {20, 3}, {30, 1}}},
      {{{5, 1}, {5, 2}, {-5, 3}}, {{-5, 3}, {5, 1}, {5, 2}}},
  };
  for (const Case& c : cases) {
    MemChunkWriterC writer;
    writer.open_memory(nullptr, 0);
    writer.begin_chunk(0x2000, 1);
    for (const auto& [time, flags] : c.stored) {
      writer.begin_chunk(0x2000, 2);
      writer.write_u8(2);
      writer.write_i32(time);
      writer.write_u8(static_cast<uint8_t>(flags));
      writer.end_chunk();
    }
    writer.end_chunk();
    writer.close();
    TimeSegmentC segment;
    ASSERT_EQ(load_object(with_magic(writer.get_bytes()), segment).status, IO_OK);
    ASSERT_EQ(segment.get_key_count(), static_cast<int>(c.loaded.size()));
    for (size_t i = 0; i < c.loaded.size(); ++i) {
      EXPECT_EQ(segment.get_key(static_cast<int>(i))->get_time(), c.loaded[i].first) << i;
      EXPECT_EQ(segment.get_key(static_cast<int>(i))->get_flags(), c.loaded[i].second) << i;
    }
  }
}

// Adding a second marker at tick 50 replaces the first one there, leaving two markers, "a" at 10
// and "c" at 50.
TEST(SceneTest, DefaultsAndMarkers) {
  SceneC scene;
  EXPECT_EQ(scene.get_tempo(), 120);
  EXPECT_EQ(scene.get_timing_word(), 2);
  EXPECT_EQ(scene.get_second_timing_word(), 4);
  EXPECT_EQ(scene.get_beat_division(), 4);
  EXPECT_EQ(scene.get_length(), 20480);
  EXPECT_EQ(scene.get_width(), 640);
  EXPECT_EQ(scene.get_height(), 480);
  EXPECT_EQ(scene.get_colour()->a, 1.0f);
  scene.add_marker(50, "b");
  scene.add_marker(10, "a");
  scene.add_marker(50, "c");
  scene.sort_markers();
  ASSERT_EQ(scene.get_markers().size(), 2u);
  EXPECT_EQ(scene.get_markers()[0].name, "a");
  EXPECT_EQ(scene.get_markers()[1].name, "c");
  EXPECT_EQ(scene.get_layer(0), nullptr);
}

// Each new effect goes to the front, so second ends up at index 0. add_effect's return value is
// not that position: second reports 1.
TEST(LayerTest, EffectsInsertAtTheFrontAndKeepTheirOrderThroughSaving) {
  ClassRegistryC registry;
  composition_test::register_test_classes(registry);
  LayerC layer;
  auto* first = new TestEffectC();
  first->set_name("first");
  auto* second = new TestEffectC();
  second->set_name("second");
  EXPECT_EQ(layer.add_effect(first), 0);
  EXPECT_EQ(layer.add_effect(second), 1);
  EXPECT_EQ(layer.get_effect(0), second);
  EXPECT_EQ(first->get_parent(), &layer);
  layer.set_name("L");
  layer.get_time_segment()->add_key(0);
  const auto bytes = save_object(layer);
  LayerC loaded;
  auto result = load_object(bytes, loaded, &registry);
  EXPECT_EQ(result.status, IO_OK);
  EXPECT_TRUE(result.errors.empty());
  ASSERT_EQ(loaded.get_effect_count(), 2);
  EXPECT_STREQ(loaded.get_effect(0)->get_name(), "second");
  EXPECT_STREQ(loaded.get_effect(1)->get_name(), "first");
  EXPECT_EQ(loaded.get_effect(1)->get_parent(), &loaded);
  EXPECT_EQ(loaded.get_flags(), LAYER_DEFAULT_FLAGS);
  // Saving the loaded layer must reproduce the saved bytes exactly, which shows effect order and
  // flags survive unchanged.
  EXPECT_EQ(save_object(loaded), bytes);
}

// Loading stops at the first class that cannot be created: the effect before it is kept, the one
// after is never read, and one error message names the stored name and id.
TEST(LayerTest, MissingEffectClassStopsTheLayer) {
  ClassRegistryC registry;
  composition_test::register_test_classes(registry);
  // Stored order: test effect, missing, test effect. The first is kept.
  const auto document = layer_document(
      {composition_test::TEST_EFFECT_CLASS, composition_test::TEST_MISSING_CLASS,
       composition_test::TEST_EFFECT_CLASS},
      false);
  LayerC layer;
  auto result = load_object(document, layer, &registry);
  EXPECT_EQ(result.status, IO_READ_ERROR);
  // Equal depths mean the reader leaves the layer chunk balanced even after stopping early, so a
  // parent can go on reading.
  EXPECT_EQ(result.depth_after, result.depth_before);
  EXPECT_EQ(layer.get_effect_count(), 1);
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0],
            "Load Layer: Effect Stored Name (0x7e5700ff, 0x00000010)cannot be created. "
            "Propably missing DLL.");
}

// A registered class of a non-effect family is refused just as a missing class would be.
TEST(LayerTest, ClassOfAnotherFamilyIsNotTakenForAnEffect) {
  ClassRegistryC registry;
  composition_test::register_test_classes(registry);
  LayerC layer;
  auto result = load_object(layer_document({composition_test::TEST_IMPORTABLE_CLASS}, false),
                            layer, &registry);
  EXPECT_EQ(result.status, IO_READ_ERROR);
  EXPECT_EQ(layer.get_effect_count(), 0);
  EXPECT_EQ(result.errors.size(), 1u);
}

// The first layer is written whole, then the second, then a marker chunk. A damaged layer gives no
// error status for the scene, and the marker read after both layers shows loading carried on past
// the damage.
TEST(SceneTest, BrokenLayerDoesNotStopTheScene) {
  ClassRegistryC registry;
  composition_test::register_test_classes(registry);
  // Layer 1: three effects, the second broken deep inside. Layer 2: one good effect.
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x2000, 1);  // scene
  const auto first_layer = layer_document(
      {composition_test::TEST_EFFECT_CLASS, composition_test::TEST_EFFECT_CLASS,
       composition_test::TEST_EFFECT_CLASS},
      true);
  // The layer chunk sits after the magic and before the trailer.
  writer.write(first_layer.data() + DOCUMENT_MAGIC_LENGTH,
               static_cast<uint32_t>(first_layer.size() - DOCUMENT_MAGIC_LENGTH - 12));
  const auto second_layer = layer_document({composition_test::TEST_EFFECT_CLASS}, false);
  writer.write(second_layer.data() + DOCUMENT_MAGIC_LENGTH,
               static_cast<uint32_t>(second_layer.size() - DOCUMENT_MAGIC_LENGTH - 12));
  // Marker chunk holding a name and a tick.
  writer.begin_chunk(0x3000, 1);
  writer.write_string("end");
  writer.write_i32(900);
  writer.end_chunk();
  writer.end_chunk();
  writer.close();
  SceneC scene;
  auto result = load_object(with_magic(writer.get_bytes()), scene, &registry);
  EXPECT_EQ(result.status, IO_OK);
  EXPECT_EQ(result.depth_after, result.depth_before);
  ASSERT_EQ(scene.get_layer_count(), 2);
  // Two effects are kept: the damage sits inside the second effect's chunk, after its name was
  // read.
  EXPECT_EQ(scene.get_layer(0)->get_effect_count(), 2);  // up to the broken one
  ASSERT_EQ(scene.get_layer(1)->get_effect_count(), 1);
  EXPECT_STREQ(scene.get_layer(1)->get_effect(0)->get_name(), "effect 0");
  ASSERT_EQ(scene.get_markers().size(), 1u);
  EXPECT_EQ(scene.get_markers()[0].time, 900);
}

// A clone carries the flag bit added here and gets its own time segment and transform. An undo
// copy points back to its source, and releasing it leaves the source's keys alone. A 300-character
// name comes back as 255 characters after a save and load.
TEST(EffectTest, CloneUndoCopyAndNameLimit) {
  TestEffectC effect;
  effect.set_name(std::string(300, 'e').c_str());
  effect.add_flags(0x100);
  effect.get_time_segment()->add_key(10);
  effect.get_time_segment()->add_key(20);
  auto* clone = static_cast<TestEffectC*>(effect.clone());
  EXPECT_EQ(clone->get_flags(), 0x124u);
  EXPECT_NE(clone->get_time_segment(), effect.get_time_segment());
  EXPECT_EQ(clone->get_time_segment()->get_key_count(), 2);
  EXPECT_NE(clone->m_transform, effect.m_transform);
  clone->release();

  EditableC* undo_copy = effect.clone_for_undo();
  EXPECT_EQ(undo_copy->get_source(), &effect);
  undo_copy->release();
  EXPECT_EQ(effect.get_time_segment()->get_key_count(), 2);  // still alive

  TestEffectC loaded;
  load_object(save_object(effect), loaded);
  EXPECT_EQ(std::string(loaded.get_name()), std::string(255, 'e'));
  EXPECT_EQ(loaded.get_time_segment()->get_key_count(), 2);
  EXPECT_EQ(loaded.get_super_class_id(), SUPERCLASS_EFFECT);
}

namespace {

// A scene of two layers with animated effects that refer to two image files.
void build_document(SceneC& scene, FileListC& files) {
  // Both files are registered first so the effects' image parameters can refer to their handles,
  // which the save stores as references into the file list.
  FileHandleC* a = files.add_file(new TestImageImportableC("a.png"), 0);
  FileHandleC* b = files.add_file(new TestImageImportableC("b.png"), 0);
  scene.set_name("Demo");
  scene.set_size(800, 600);
  scene.set_timing(140, 4, 2, 3);
  *scene.get_colour() = ColorC(0.1f, 0.2f, 0.3f, 1.0f);
  scene.add_marker(128, "drop");
  for (int l = 0; l < 2; ++l) {
    // Layer l has offset l*100 and keys at l*100 and l*100+1000, which are stored relative as 0
    // and 1000.
    LayerC* layer = LayerC::create(&scene);
    layer->set_name(("layer " + std::to_string(l)).c_str());
    layer->get_time_segment()->set_offset(l * 100);
    layer->get_time_segment()->add_key(l * 100);
    layer->get_time_segment()->add_key(l * 100 + 1000);
    for (int e = 0; e < 2; ++e) {
      auto* effect = new TestEffectC();
      effect->set_name(("fx " + std::to_string(e)).c_str());
      effect->get_time_segment()->add_key(e * 10);
      effect->get_time_segment()->add_key(500);
      // Alpha is keyed at 0.0 at tick 0 and 1.0 at tick 256, so reading it at tick 128 gives 0.5.
      // The image shows file a or b from tick 0 and file b from tick 300.
      effect->alpha()->add_flags(PARAM_ANIMATED);
      effect->alpha()->set_val(0, 0.0f);
      effect->alpha()->set_val(256, 1.0f);
      effect->image()->add_flags(PARAM_ANIMATED);
      effect->image()->set_file(0, e == 0 ? a : b);
      effect->image()->set_file(300, b);
      // Front insertion leaves "fx 1" at index 0 and "fx 0" at index 1.
      layer->add_effect(effect);
    }
    scene.add_layer(layer);
  }
}

}  // namespace

// A whole document ends with IO_END, whereas a single object loads with IO_OK.
TEST(SceneTest, DocumentRoundTripGivesTheSameBytes) {
  ClassRegistryC registry;
  composition_test::register_test_classes(registry);
  SceneC scene;
  FileListC files;
  build_document(scene, files);
  const auto first = save_document(scene, files);

  SceneC loaded;
  FileListC loaded_files;
  auto result = load_document(first, loaded, loaded_files, registry);
  EXPECT_EQ(result.status, IO_END);
  EXPECT_TRUE(result.errors.empty());
  EXPECT_STREQ(loaded.get_name(), "Demo");
  EXPECT_EQ(loaded.get_width(), 800);
  EXPECT_EQ(loaded.get_tempo(), 140);
  EXPECT_EQ(loaded.get_second_timing_word(), 3);
  EXPECT_EQ(loaded.get_colour()->g, 0.2f);
  ASSERT_EQ(loaded.get_layer_count(), 2);
  LayerC* layer = loaded.get_layer(1);
  EXPECT_EQ(layer->get_scene(), &loaded);
  // At tick 150 layer 1 (offset 100) is at relative tick 50, inside its 0 to 1000 span.
  EXPECT_TRUE(layer->get_time_segment()->is_visible(150));
  auto* effect = static_cast<TestEffectC*>(layer->get_effect(1));
  EXPECT_STREQ(effect->get_name(), "fx 0");
  // "fx 0" shows file a (list index 0) at tick 0 and file b (index 1) from its key at 300, so tick
  // 400 gives b.
  EXPECT_EQ(effect->image()->get_file_handle(0), loaded_files.get_file(0));
  EXPECT_EQ(effect->image()->get_file_handle(400), loaded_files.get_file(1));
  float alpha = 0.0f;
  effect->alpha()->get_val(128, alpha);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  EXPECT_EQ(save_document(loaded, loaded_files), first);
}

// A clone gets its own layers, whose effects have the copied layer as parent. initialize_effects
// reaches every effect of the copy and none of the original.
TEST(SceneTest, CopyClonesLayersAndInitialiseWalksEveryEffect) {
  SceneC scene;
  FileListC files;
  build_document(scene, files);
  auto* copy = static_cast<SceneC*>(scene.clone());
  ASSERT_EQ(copy->get_layer_count(), 2);
  EXPECT_NE(copy->get_layer(0), scene.get_layer(0));
  EXPECT_EQ(copy->get_markers().size(), 1u);
  EXPECT_EQ(copy->get_layer(0)->get_effect(0)->get_parent(), copy->get_layer(0));
  copy->initialize_effects(1, nullptr, nullptr);
  for (int l = 0; l < 2; ++l) {
    for (int e = 0; e < 2; ++e) {
      EXPECT_EQ(static_cast<TestEffectC*>(copy->get_layer(l)->get_effect(e))->m_initialized_with, 1);
      EXPECT_EQ(static_cast<TestEffectC*>(scene.get_layer(l)->get_effect(e))->m_initialized_with, 0);
    }
  }
  copy->release();
}

// "fx 1" has keys 10 and 500 against layer-relative ticks: frame 105 is relative 5, still hidden;
// 110 is 10, shown; 599 is 499, shown; 600 is 500, hidden. The layer is hidden at 99 (before 100)
// and at 1100 (its closing key).
TEST(SceneTest, VisibilityOfLayersAndEffectsAtChosenTicks) {
  SceneC scene;
  FileListC files;
  build_document(scene, files);
  // Layer 1: offset 100, keys 100 and 1100 (relative 0 and 1000). Its effect "fx 1"
  // (index 0): keys 10 and 500 at offset 0, tested at the layer-relative time.
  LayerC* layer = scene.get_layer(1);
  EffectC* effect = layer->get_effect(0);
  struct Case {
    int frame;
    bool layer_visible;
    bool effect_visible;
  };
  for (const Case& c : {Case{99, false, false}, Case{105, true, false}, Case{110, true, true},
                        Case{599, true, true}, Case{600, true, false}, Case{1100, false, false}}) {
    TimeSegmentC* segment = layer->get_time_segment();
    EXPECT_EQ(segment->is_visible(c.frame), c.layer_visible) << c.frame;
    // The effect's segment is tested at the frame less the layer offset, because effect keys are
    // counted from the layer's own start.
    EXPECT_EQ(effect->get_time_segment()->is_visible(c.frame - segment->get_offset()),
              c.effect_visible)
        << c.frame;
  }
}
