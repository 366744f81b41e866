/*
 * Checks the three scene class descriptors, the power-of-two rounding, the Scene importer's
 * reports, its reference counting and undo copies, and the Scene to Image buffer pool. The pool
 * tests run without GL. FakeDevice makes FakeBuffers, each of which counts itself into a shared
 * BufferCounts and records the size passed to init, and the device records every render target set
 * on it. PoolTest puts one fake device in a device context and builds pairs of a Scene importer
 * and a Scene to Image importer of it in a file list. Initialising any one importer builds the
 * pool for every listed importer. Teardown resets the file list, then checks that the static
 * importer list and pool are empty and that no fake buffer is alive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <cstring>
#include <memory>
#include <vector>

#include "nested_scene_fixture.h"
#include "runtime/class_desc.h"
#include "runtime/device_context.h"
#include "runtime/document_memory.h"
#include "runtime/file_handle.h"
#include "runtime/file_key.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/graphics_buffer.h"
#include "runtime/graphics_device.h"
#include "runtime/key_controller.h"
#include "runtime/layer.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_effect_desc.h"
#include "runtime/scene_import.h"
#include "runtime/scene_import_desc.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/scene_to_image_import_desc.h"

using namespace nested_scene_test;

namespace {

// Counts buffers alive, made and initialised, so pool sharing and release can be seen
// without a GL context.
struct BufferCounts {
  // Raised by each constructor and lowered by each destructor, so after teardown it shows whether
  // every buffer was deleted.
  int alive = 0;
  // Only ever raised, so a test can tell a reused buffer from a new one.
  int made = 0;
  // One pair for each init call, including calls that fail.
  std::vector<std::pair<int, int>> sizes;
  bool fail_init = false;
};

class FakeBuffer : public GraphicsBufferC {
 public:
  explicit FakeBuffer(BufferCounts& counts) : m_counts(counts) {
    ++m_counts.alive;
    ++m_counts.made;
  }
  ~FakeBuffer() override { --m_counts.alive; }
  CoreObjectC* create() override { return new FakeBuffer(m_counts); }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_GRAPHICS_BUFFER; }
  ClassIdC get_class_id() override { return ClassIdC(7, 3); }
  const char* get_name() override { return "fake buffer"; }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  void set_device(GraphicsDeviceC*) override {}
  bool init(int, int width, int height) override {
    m_counts.sizes.emplace_back(width, height);
    // init fails when asked to, or when a side is zero or negative.
    return !m_counts.fail_init && width > 0 && height > 0;
  }
  void flush() override {}
  // The sharing test expects two binds on the one buffer that two importers share.
  void bind_texture(DeviceInterfaceC*, int) override { ++binds; }
  void read_pixels(int, void*) override {}
  int activate() override { return 1; }

  int binds = 0;

 private:
  BufferCounts& m_counts;
};

// A graphics device that only makes fake buffers; it has no viewport, so rendering stops
// after the target is bound.
class FakeDevice : public GraphicsDeviceC {
 public:
  explicit FakeDevice(BufferCounts& counts) : m_counts(counts) {}
  CoreObjectC* create() override { return new FakeDevice(m_counts); }
  SuperClassIdC get_super_class_id() override { return SUPERCLASS_GRAPHICS_DEVICE; }
  ClassIdC get_class_id() override { return ClassIdC(7, 1); }
  const char* get_name() override { return "fake device"; }
  int save(ChunkWriterC*) override { return 0; }
  int load(ChunkReaderC*) override { return 0; }
  bool create_window(void*, platform::X11Window*, int, int, int, int, int, DocumentLinkC*) override {
    return true;
  }
  void destroy() override {}
  void flush() override {}
  void activate() override {}
  platform::X11Window* get_window() override { return nullptr; }
  bool show_info_dialog() override { return true; }
  bool set_fullscreen(int, int, int) override { return true; }
  bool set_windowed() override { return true; }
  void clear(int, const ColorC&, float, int) override {}
  void begin_frame() override {}
  void end_frame() override {}
  void begin_effects() override {}
  void end_effects() override {}
  void resize(int, int, int, int) override {}
  GraphicsBufferC* create_buffer() override { return new FakeBuffer(m_counts); }
  // Every target is recorded, null included, so an empty list proves that no render target was
  // ever bound.
  GraphicsBufferC* set_render_target(GraphicsBufferC* buffer) override {
    GraphicsBufferC* previous = m_target;
    m_target = buffer;
    targets.push_back(buffer);
    return previous;
  }

  std::vector<GraphicsBufferC*> targets;

 private:
  BufferCounts& m_counts;
  GraphicsBufferC* m_target = nullptr;
};

// A file list of Scene importers (sizes given) and one Scene to Image importer for each,
// with a fake device in a device context.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The importer list is static; this asserts that an earlier test left no importer behind.
    ASSERT_TRUE(SceneToImageImportC::get_importer_list().empty());
    m_device_context.add_device(new FakeDevice(m_counts));
  }
  void TearDown() override {
    // Resetting the list releases the importers; once the last one goes, the pool must empty and
    // delete every buffer, which the checks below confirm.
    m_files.reset();
    EXPECT_TRUE(SceneToImageImportC::get_importer_list().empty());
    EXPECT_TRUE(SceneToImageImportC::get_buffer_pool().empty());
    EXPECT_EQ(m_counts.alive, 0);
  }

  SceneToImageImportC* add_image_of(int width, int height) {
    // Each call adds two handles: the scene first, then the image that refers to it.
    FileHandleC* scene = m_files->add_file(make_scene_import(width, height, ColorC()), 0);
    auto* image = new SceneToImageImportC();
    image->create_file(0);
    image->set_source_file(scene);
    m_files->add_file(image, 0);
    return image;
  }

  BufferCounts m_counts;
  DeviceContextC m_device_context;
  std::unique_ptr<FileListC> m_files = std::make_unique<FileListC>();
};

}  // namespace

TEST(NestedSceneDescriptors, MatchTheBuiltInTable) {
  struct Row {
    PluginClass::ClassDescC* desc;
    int type;
    ClassIdC id;
    SuperClassIdC super_class;
    const char* name;
    const char* help;
  };
  const Row rows[] = {
      {get_scene_effect_desc(), 1, CLASS_SCENE_EFFECT, SUPERCLASS_EFFECT, "Scene Effect",
       "int://SceneEffect.html"},
      {get_scene_import_desc(), 5, CLASS_SCENE_IMPORT, SUPERCLASS_IMPORT, "Scene",
       "int://SceneImport.html"},
      {get_scene_to_image_import_desc(), 4, CLASS_SCENE_TO_IMAGE_IMPORT, SUPERCLASS_IMAGE_IMPORT,
       "Scene to Image", "int://SceneToImageImport.html"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.desc->get_class_type(), row.type);
    EXPECT_EQ(row.desc->get_class_id(), row.id);
    EXPECT_EQ(row.desc->get_super_class_id(), row.super_class);
    EXPECT_STREQ(row.desc->get_name(), row.name);
    EXPECT_STREQ(row.desc->get_long_name(), row.name);
    EXPECT_STREQ(row.desc->get_help_url(), row.help);
    EXPECT_EQ(row.desc->get_extension_count(), 0);
    EXPECT_EQ(row.desc->get_extension(0), nullptr);
    EXPECT_EQ(row.desc->get_required_interface_count(), 0);
    EXPECT_EQ(*row.desc->get_required_interface(0), CLASS_NONE);
    // The object made answers the descriptor's class.
    CoreObjectC* object = row.desc->create();
    ASSERT_NE(object, nullptr);
    // Only the Scene Effect row has type 1 and is checked as an effect; the two importer rows are
    // also checked for their super class.
    if (row.type == 1) {
      EXPECT_EQ(static_cast<EffectC*>(object)->get_class_id(), row.id);
    } else {
      EXPECT_EQ(static_cast<ImportableC*>(object)->get_class_id(), row.id);
      EXPECT_EQ(static_cast<ImportableC*>(object)->get_super_class_id(), row.super_class);
    }
    object->release();
  }
}

TEST(NestedScenePowerOfTwo, RoundsAndClampsWithoutOverflow) {
  struct Case {
    int size;
    int next;
    int nearest;
  };
  // next rounds up and nearest takes the closer power: 600 is 88 above 512 and 424 below 1024, so
  // 512; 800 is 288 above 512 and 224 below 1024, so 1024. Sizes of zero or less give 0, and
  // INT_MAX stops at 1 << 30 because 1 << 31 does not fit in an int.
  const Case cases[] = {
      {0, 0, 0},       {1, 1, 1},         {2, 2, 2},          {3, 4, 4},
      {480, 512, 512}, {500, 512, 512},   {512, 512, 512},    {600, 1024, 512},
      {640, 1024, 512}, {800, 1024, 1024}, {-1, 0, 0},        {INT_MIN, 0, 0},
      {INT_MAX, 1 << 30, 1 << 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(SceneToImageImportC::next_power_of_two(c.size), c.next);
    EXPECT_EQ(SceneToImageImportC::nearest_power_of_two(c.size), c.nearest);
  }
  // A scene side beyond the largest texture takes the largest; a negative one gives 0.
  EXPECT_EQ(SceneToImageImportC::buffer_size_for(INT_MAX, 4096), 4096);
  EXPECT_EQ(SceneToImageImportC::buffer_size_for(100000, 4096), 4096);
  EXPECT_EQ(SceneToImageImportC::buffer_size_for(-640, 4096), 0);
  // 640 rounds to 512, the nearest power, which is well below the 4096 limit.
  EXPECT_EQ(SceneToImageImportC::buffer_size_for(640, 4096), 512);
}

TEST(SceneImport, ReportsTheNestedScene) {
  std::unique_ptr<SceneImportC> importer(make_scene_import(320, 200, ColorC()));
  SceneC* scene = importer->get_scene();
  scene->set_length(20480);
  scene->set_timing(120, 4, 2, 4);
  add_layer(*scene, nullptr);
  add_layer(*scene, nullptr);
  EXPECT_STREQ(importer->get_file_name(), "Scene");
  EXPECT_STREQ(importer->get_info(), "320 x 200, 2 layers");
  EXPECT_EQ(importer->get_duration(nullptr), 20480);
  EXPECT_EQ(importer->get_start_label(nullptr), 0.0);
  // The end label is the length times the third timing value over 256: 20480 * 2 / 256 = 160.
  EXPECT_EQ(importer->get_end_label(nullptr), 160.0);
  EXPECT_EQ(importer->get_default_effect(), CLASS_SCENE_EFFECT);
  // equals answers false even when compared with itself, and load_file fails for any name.
  EXPECT_FALSE(importer->equals(importer.get()));
  EXPECT_FALSE(importer->load_file("x", nullptr));
  EXPECT_TRUE(importer->has_properties());
  // A long scene with a large timing word does not overflow the end label.
  scene->set_length(INT_MAX);
  scene->set_timing(120, 4, 1000, 4);
  // INT_MAX * 1000 overflows an int, so the expected value is computed in 64 bits; the importer
  // must do the same to match.
  EXPECT_EQ(importer->get_end_label(nullptr), static_cast<double>(INT_MAX * 1000LL / 256));
}

TEST(SceneImport, CountsAnimatedFileParametersByTheirKeysOnly) {
  FileListC files;
  FileHandleC* a = files.add_file(make_scene_import(10, 10, ColorC()), 0);
  FileHandleC* b = files.add_file(make_scene_import(20, 20, ColorC()), 0);
  FileHandleC* c = files.add_file(make_scene_import(30, 30, ColorC()), 0);
  auto* importer = make_scene_import(640, 480, ColorC());
  files.add_file(importer, 0);
  SceneC* scene = importer->get_scene();

  // Unanimated: counts its file at time 0.
  add_layer(*scene, make_scene_effect(a, Vector2C(), Vector2C(1, 1)));
  // Animated: two keys with files and one without; the unanimated value (c) is not counted.
  SceneEffectC* animated = make_scene_effect(c, Vector2C(), Vector2C(1, 1));
  FileParamC* param = animated->scene_file();
  param->add_flags(PARAM_ANIMATED);
  KeyControllerC* controller = param->get_controller();
  ASSERT_NE(controller, nullptr);
  FileKeyC::cast(controller->add_key_at_time(0))->set_file(b);
  FileKeyC::cast(controller->add_key_at_time(10))->set_file(nullptr);
  FileKeyC::cast(controller->add_key_at_time(20))->set_file(a);
  add_layer(*scene, animated);
  // Without a file: not counted.
  add_layer(*scene, make_scene_effect(nullptr, Vector2C(), Vector2C(1, 1)));

  // The layers are walked in order: a from the static effect, then b and a from the animated keys;
  // the null key and the static value c are skipped, and the effect without a file adds nothing.
  ASSERT_EQ(importer->get_reference_file_count(), 3);
  EXPECT_EQ(importer->get_reference_file(0), a);
  EXPECT_EQ(importer->get_reference_file(1), b);
  EXPECT_EQ(importer->get_reference_file(2), a);
  EXPECT_EQ(importer->get_reference_file(3), nullptr);
  // Indices outside 0 to count - 1 give null.
  EXPECT_EQ(importer->get_reference_file(-1), nullptr);
}

TEST(SceneImport, UndoCopyHoldsAnUndoCopyOfTheScene) {
  std::unique_ptr<SceneImportC> importer(make_scene_import(64, 32, ColorC(1, 0, 0, 1)));
  add_layer(*importer->get_scene(), make_scene_effect(nullptr, Vector2C(), Vector2C(1, 1)));
  // The undo copy has a scene object of its own that holds the same layer pointers; clone copies
  // the layers as well.
  auto* copy = static_cast<SceneImportC*>(importer->clone_for_undo());
  EXPECT_NE(copy->get_scene(), importer->get_scene());
  EXPECT_EQ(copy->get_scene()->get_width(), 64);
  EXPECT_EQ(copy->get_scene()->get_layer(0), importer->get_scene()->get_layer(0));
  copy->release();  // must leave the shared layers alone (the sanitizer pass checks)
  EXPECT_EQ(importer->get_scene()->get_layer_count(), 1);

  auto* clone = static_cast<SceneImportC*>(importer->clone());
  EXPECT_NE(clone->get_scene()->get_layer(0), importer->get_scene()->get_layer(0));
  EXPECT_EQ(clone->get_scene()->get_height(), 32);
  clone->release();
}

TEST_F(PoolTest, ScenesOfTheSameRoundedSizeShareOneBuffer) {
  // 640 x 480 and 600 x 500 both round to 512 x 512 and share one entry; 800 x 300 rounds to 1024
  // x 256, since 300 is 44 above 256 and 212 below 512.
  SceneToImageImportC* a = add_image_of(640, 480);
  SceneToImageImportC* b = add_image_of(600, 500);
  SceneToImageImportC* c = add_image_of(800, 300);
  // The pool stays invalid until the first initialize, which builds entries for b and c as well as
  // a.
  EXPECT_FALSE(SceneToImageImportC::is_pool_valid());
  a->initialize(1, &m_device_context, nullptr);
  EXPECT_TRUE(SceneToImageImportC::is_pool_valid());
  EXPECT_EQ(a->get_buffer_index(), b->get_buffer_index());
  EXPECT_NE(a->get_buffer_index(), c->get_buffer_index());
  const auto& pool = SceneToImageImportC::get_buffer_pool();
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool[a->get_buffer_index()].width, 512);
  EXPECT_EQ(pool[a->get_buffer_index()].height, 512);
  EXPECT_EQ(pool[c->get_buffer_index()].width, 1024);
  EXPECT_EQ(pool[c->get_buffer_index()].height, 256);
  EXPECT_EQ(m_counts.alive, 2);
  // Width and info report the scene's size, not the rounded buffer's.
  EXPECT_EQ(a->get_width(), 640.0f);
  EXPECT_STREQ(b->get_info(), "600 x 500");

  // A valid pool is not rebuilt; a new importer of a known size reuses its buffer.
  a->initialize(1, &m_device_context, nullptr);
  // A second initialize with a valid pool makes nothing; d's 512 x 512 then finds a's entry, so
  // made stays at 2.
  EXPECT_EQ(m_counts.made, 2);
  SceneToImageImportC* d = add_image_of(512, 512);
  d->initialize(1, &m_device_context, nullptr);
  EXPECT_EQ(m_counts.made, 2);
  EXPECT_EQ(pool[d->get_buffer_index()].buffer, pool[a->get_buffer_index()].buffer);

  // Binding goes to the shared buffer.
  a->bind_texture(nullptr, TEXTURE_CLAMP);
  b->bind_texture(nullptr, 0);
  EXPECT_EQ(static_cast<FakeBuffer*>(pool[a->get_buffer_index()].buffer)->binds, 2);
}

TEST_F(PoolTest, RemovingTheLastImporterReleasesEveryBuffer) {
  SceneToImageImportC* a = add_image_of(640, 480);
  // 640 x 480 becomes 512 x 512 and 256 x 128 stays as it is, so two buffers are made.
  add_image_of(256, 128);
  a->initialize(1, &m_device_context, nullptr);
  EXPECT_EQ(m_counts.alive, 2);
  m_files.reset();
  EXPECT_EQ(m_counts.alive, 0);
  EXPECT_TRUE(SceneToImageImportC::get_buffer_pool().empty());
}

TEST_F(PoolTest, ClearedFlagKeepsTheIndexAndMarksThePool) {
  SceneToImageImportC* a = add_image_of(640, 480);
  SceneToImageImportC* b = add_image_of(128, 128);
  a->initialize(1, &m_device_context, nullptr);
  const int index = b->get_buffer_index();
  ASSERT_GE(index, 0);
  // A flag byte of 0 invalidates the pool and leaves b out of the sizes wanted at the next
  // rebuild.
  b->set_flag_byte(0);
  EXPECT_EQ(b->get_flag_byte(), 0);
  EXPECT_FALSE(SceneToImageImportC::is_pool_valid());
  a->initialize(1, &m_device_context, nullptr);
  EXPECT_EQ(b->get_buffer_index(), index);
  // Only a's size is wanted now: the 128 x 128 buffer is gone, and b's stale index names no
  // buffer of its size (nothing beyond the pool is touched).
  ASSERT_EQ(SceneToImageImportC::get_buffer_pool().size(), 1u);
  EXPECT_EQ(m_counts.alive, 1);
  b->bind_texture(nullptr, 0);
}

TEST_F(PoolTest, HugeAndNegativeScenesStayWithinTheLargestTexture) {
  SceneToImageImportC* huge = add_image_of(INT_MAX, INT_MAX);
  SceneToImageImportC* negative = add_image_of(-640, -480);
  // INT_MAX rounds to 1 << 30 and is then clamped to the largest side.
  huge->initialize(1, &m_device_context, nullptr);
  // Without a GL context the largest side falls back to 2048; a negative side gives 0, which
  // no buffer accepts, so that entry keeps none.
  const auto& pool = SceneToImageImportC::get_buffer_pool();
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool[huge->get_buffer_index()].width, 2048);
  EXPECT_EQ(pool[huge->get_buffer_index()].height, 2048);
  EXPECT_EQ(pool[negative->get_buffer_index()].width, 0);
  EXPECT_EQ(pool[negative->get_buffer_index()].buffer, nullptr);
  EXPECT_EQ(m_counts.alive, 1);
  // Evaluating the one without a buffer draws nothing; it never binds a target.
  negative->eval_state(0, &m_device_context, nullptr);
  auto* device = static_cast<FakeDevice*>(m_device_context.get_device_at(0));
  EXPECT_TRUE(device->targets.empty());
}

// A buffer whose set-up fails gives back the document's memory taken for it at once, not when
// the pool lets go of its entry.
TEST_F(PoolTest, FailedInitLeavesTheEntryWithoutBufferOrMemory) {
  // Every init fails: it is called once with 64 x 64, the buffer is deleted at once (alive 0), and
  // the entry's memory goes back to the document.
  m_counts.fail_init = true;
  const int64_t before = DocumentMemoryC::get_used();
  SceneToImageImportC* a = add_image_of(64, 64);
  a->initialize(1, &m_device_context, nullptr);
  EXPECT_EQ(m_counts.sizes, (std::vector<std::pair<int, int>>{{64, 64}}));
  ASSERT_EQ(SceneToImageImportC::get_buffer_pool().size(), 1u);
  EXPECT_EQ(SceneToImageImportC::get_buffer_pool()[0].buffer, nullptr);
  EXPECT_EQ(SceneToImageImportC::get_buffer_pool()[0].memory.get_bytes(), 0);
  EXPECT_EQ(DocumentMemoryC::get_used(), before);
  EXPECT_EQ(m_counts.alive, 0);
  // Binding and evaluating an entry without a buffer must do nothing at all.
  a->bind_texture(nullptr, 0);
  a->eval_state(0, &m_device_context, nullptr);
}

// New buffers are made in the order of the wanted list while the document's memory has room
// for them, 16 bytes a pixel and 4 MB more each (1,024 x 1,024: 20 MB, 512 x 512: 8 MB,
// 256 x 256: 5 MB); one without room is not initialised, so that its importers draw nothing.
// A buffer kept from the pool before keeps its memory, and the pool gives all of it back when
// it lets go.
TEST_F(PoolTest, BuffersAreMadeInTheWantedOrderWhileTheDocumentsMemoryHasRoom) {
  constexpr int64_t MB = int64_t{1} << 20;
  using Sizes = std::vector<std::pair<int, int>>;
  const struct {
    const char* what;
    int64_t left;
    Sizes made;
  } cases[] = {
      {"room for all", 33 * MB, {{1024, 1024}, {512, 512}, {256, 256}}},
      {"room for the last two", 13 * MB, {{512, 512}, {256, 256}}},
      {"room for the second", 13 * MB - 1, {{512, 512}}},
      {"room for the last", 8 * MB - 1, {{256, 256}}},
      {"no room", 5 * MB - 1, {}},
  };
  const int64_t before = DocumentMemoryC::get_used();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DocumentMemoryC::HoldC others;
    // Everything but c.left is held elsewhere, so the pool sees exactly c.left bytes free.
    ASSERT_TRUE(others.take(DocumentMemoryC::get_left() - c.left));
    m_counts.sizes.clear();
    SceneToImageImportC* first = add_image_of(1024, 1024);
    SceneToImageImportC* second = add_image_of(512, 512);
    SceneToImageImportC* third = add_image_of(256, 256);
    // 500 x 500 rounds to 512, so the pool holds three entries, not four.
    SceneToImageImportC* shares_second = add_image_of(500, 500);
    first->initialize(1, &m_device_context, nullptr);
    EXPECT_EQ(m_counts.sizes, c.made);
    const auto& pool = SceneToImageImportC::get_buffer_pool();
    ASSERT_EQ(pool.size(), 3u);
    int64_t held = 0;
    for (SceneToImageImportC* image : {first, second, third}) {
      const SceneToImageImportC::PoolEntry& entry = pool[image->get_buffer_index()];
      const bool made = std::find(c.made.begin(), c.made.end(),
                                  std::make_pair(entry.width, entry.height)) != c.made.end();
      // The walk goes on past a buffer without room: with 13 MB, the 20 MB buffer is skipped, then
      // 8 MB fits and leaves 5 MB for the last; with 13 MB - 1 byte, only 5 MB - 1 byte remains
      // for it.
      EXPECT_EQ(entry.buffer != nullptr, made) << entry.width;
      EXPECT_EQ(entry.memory.get_bytes(),
                made ? int64_t{entry.width} * entry.height * 16 + 4 * MB : 0);
      held += entry.memory.get_bytes();
    }
    EXPECT_EQ(shares_second->get_buffer_index(), second->get_buffer_index());
    // Memory charged to the pool is exactly the sum held by the entries; nothing is charged for a
    // skipped buffer.
    EXPECT_EQ(DocumentMemoryC::get_used() - others.get_bytes() - before, held);
    EXPECT_LE(held, c.left);

    // With the room back, a rebuild makes what is missing and keeps what was made.
    others.release();
    const int made_before = m_counts.made;
    first->set_flag_byte(1);
    first->initialize(1, &m_device_context, nullptr);
    EXPECT_EQ(m_counts.made - made_before, 3 - static_cast<int>(c.made.size()));
    EXPECT_EQ(DocumentMemoryC::get_used() - before, 33 * MB);
    // Replacing the list releases every importer, and the pool returns all 33 MB.
    m_files = std::make_unique<FileListC>();
    EXPECT_EQ(DocumentMemoryC::get_used(), before);
  }
}

// The first buffer without room says so in a debug line; later ones say nothing more.
TEST_F(PoolTest, ABufferWithoutRoomSaysSoOnce) {
  // The threadsafe style runs the body in a new child process, so its environment variable and
  // memory hold do not reach the other tests; std::_Exit ends the child without the fixture's
  // teardown, whose checks it would fail.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::setenv("SORVANTE_DEBUG", "1", 1);
        DocumentMemoryC::HoldC others;
        others.take(DocumentMemoryC::get_left());
        SceneToImageImportC* image = add_image_of(256, 256);
        add_image_of(128, 128);
        image->initialize(1, &m_device_context, nullptr);
        image->set_flag_byte(1);
        image->initialize(1, &m_device_context, nullptr);
        std::_Exit(m_counts.made == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      testing::ResultOf(
          [](const std::string& said) {
            // Only the 256 x 256 buffer is named: the 128 x 128 one and the second, rebuilding
            // initialize also find no room, and they must stay silent.
            const std::string line =
                "Scene to Image: no room in the document's memory for a buffer of 256 x 256, "
                "the images using it draw nothing\n";
            int count = 0;
            // Counts each place where "no room" occurs in the child's captured output.
            for (size_t at = said.find("no room"); at != std::string::npos;
                 at = said.find("no room", at + 1)) {
              ++count;
            }
            return count == 1 && said.find(line) != std::string::npos;
          },
          true));
}

TEST(SceneToImageImport, WithoutSourceOrWithAnotherImporterHasNoScene) {
  FileListC files;
  // A Scene to Image importer without create_file stands as an importable that is not a scene.
  FileHandleC* not_a_scene = files.add_file(new SceneToImageImportC(), 0);
  auto* image = new SceneToImageImportC();
  files.add_file(image, 0);
  // Without a source there is no reference, no size and no duration; each of these reports zero.
  EXPECT_EQ(image->get_reference_file_count(), 0);
  EXPECT_EQ(image->get_width(), 0.0f);
  EXPECT_EQ(image->get_duration(nullptr), 0);
  EXPECT_EQ(image->get_end_label(nullptr), 0.0);
  // A stored reference may name any importable; only a Scene importer yields a scene.
  image->set_source_file(not_a_scene);
  EXPECT_EQ(image->get_reference_file_count(), 1);
  EXPECT_EQ(image->get_reference_file(0), not_a_scene);
  EXPECT_EQ(image->get_reference_file(1), nullptr);
  EXPECT_EQ(image->get_nested_scene(), nullptr);
  EXPECT_EQ(image->get_height(), 0.0f);
  EXPECT_EQ(image->get_default_effect(), ClassIdC(0, 100));
  EXPECT_EQ(image->get_data(), nullptr);
  EXPECT_EQ(image->get_data_width(), 0);
}

TEST(SceneToImageImport, UndoCopiesAreNotListed) {
  auto* image = new SceneToImageImportC();
  // The constructor lists the importer in the static list; the undo copy is never added, and
  // releasing the copy does not remove the original.
  ASSERT_EQ(SceneToImageImportC::get_importer_list().size(), 1u);
  auto* copy = image->clone_for_undo();
  EXPECT_EQ(SceneToImageImportC::get_importer_list().size(), 1u);
  copy->release();
  EXPECT_EQ(SceneToImageImportC::get_importer_list().size(), 1u);
  image->release();
  EXPECT_TRUE(SceneToImageImportC::get_importer_list().empty());
}
