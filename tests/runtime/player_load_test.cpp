// Document loading through the player: top-level chunks, objects made through the registry,
// file references patched afterwards, error texts and the "Load Error" boxes, progress.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "composition_fixture.h"
#include "player_fixture.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/layer.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "tests/fifo_guard.h"
#include "tests/temp_folder.h"

using composition_test::TestEffectC;
using composition_test::TestImageImportableC;
using composition_test::TestImportableC;
using namespace player_test;

namespace {

// Each test gets a fresh player on which the OpenGL device descriptor, the probe effect and the
// composition test classes are registered before init. Tests that need fewer classes build a
// separate bare player.
class PlayerLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The third argument 1 replaces any value the environment already holds. The variable is set
    // before the player is constructed.
    setenv("SORVANTE_UNATTENDED", "window", 1);
    player = std::make_unique<PlayerC>();
    player->register_class(get_opengl_device_desc());
    player->register_class(probe_effect_desc());
    composition_test::register_test_classes(player->get_registry());
    // Registration happens before init. Descriptors registered later, as in the family test, are
    // still used by later loads.
    player->init(nullptr, false);
  }

  // Loads from memory; the status, and what the boxes printed.
  int load(const std::vector<uint8_t>& document, std::string* shown = nullptr) {
    // The lambda assigns status while stderr_of captures, so the status and the printed text come
    // from the same call.
    int status = -1;
    // The "Load Error" boxes appear as text on stderr, which is how every test checks what was
    // shown.
    const std::string text = stderr_of(
        [&] { status = player->load_document_from_memory(document.data(), document.size()); });
    // Callers that only need the status pass nothing, and the captured text is dropped.
    if (shown != nullptr) *shown = text;
    return status;
  }

  std::unique_ptr<PlayerC> player;
};

// mkstemp replaces the six X's in the writable array and creates the file. The returned path
// therefore names a file that already holds the bytes, and the caller removes it.
std::string temp_file(const std::vector<uint8_t>& bytes) {
  char path[] = "/tmp/player_load_XXXXXX";
  const int fd = mkstemp(path);
  std::FILE* file = fdopen(fd, "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

// Written after the magic as three top-level chunks: one file entry, the scene and the OpenGL
// device. The progress test counts on that number.
std::vector<uint8_t> simple_document() {
  // The single layer spans ticks 0 to 1000 and holds probes tagged 1 and 2, with tag 1 first in
  // its effect list.
  std::unique_ptr<SceneC> scene(make_scene(320, 200, 4096, ColorC(0.25f, 0.5f, 0.75f, 1.0f),
                                           {LayerPlan{0, 1000, 0, {1, 2}}}));
  TestImportableC importable("C:\\demo\\picture.png", 77);
  return DocumentBuilder()
      .file(importable)
      .scene(*scene)
      .device(CLASS_OPENGL_DEVICE, "OpenGL Device Driver")
      .bytes();
}

// Checks the document read back field by field, and that a successful load prints nothing.
TEST_F(PlayerLoadTest, LoadsSceneFilesAndDevicesFromMemory) {
  std::string shown;
  ASSERT_EQ(load(simple_document(), &shown), IO_OK);
  EXPECT_EQ(shown, "");
  SceneC* scene = player->get_scene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->get_width(), 320);
  EXPECT_EQ(scene->get_length(), 4096);
  EXPECT_FLOAT_EQ(scene->get_colour()->b, 0.75f);
  ASSERT_EQ(scene->get_layer_count(), 1);
  ASSERT_EQ(scene->get_layer(0)->get_effect_count(), 2);
  EXPECT_EQ(static_cast<ProbeEffectC*>(scene->get_layer(0)->get_effect(0))->tag(), 1);
  ASSERT_EQ(player->get_file_list()->get_file_count(), 1);
  FileHandleC* handle = player->get_file_list()->get_file(0);
  // An entry written by file() (version 0x10000) carries no folder field, so the loaded handle
  // reports folder index -1.
  EXPECT_EQ(handle->get_folder_index(), -1);
  auto* importable = static_cast<TestImportableC*>(handle->get_importable());
  EXPECT_EQ(importable->m_file_name, "C:\\demo\\picture.png");
  EXPECT_EQ(importable->m_duration, 77);
  ASSERT_EQ(player->get_device_context()->get_device_count(), 1);
  EXPECT_EQ(player->get_device_context()->get_device_at(0)->get_class_id(), CLASS_OPENGL_DEVICE);
}

TEST_F(PlayerLoadTest, LoadsTheSameDocumentFromAFile) {
  const std::string path = temp_file(simple_document());
  std::string shown = stderr_of([&] { EXPECT_EQ(player->load_document(path.c_str()), IO_OK); });
  // The temporary file is removed before the expectations on the load are checked.
  std::remove(path.c_str());
  EXPECT_EQ(shown, "");
  EXPECT_EQ(player->get_scene()->get_layer_count(), 1);
  EXPECT_EQ(player->get_file_list()->get_file_count(), 1);
}

// Three failures from load_document: a path that does not exist, a directory, and a file whose
// first bytes the reader rejects as the wrong format. Each status pairs with exactly one box text.
TEST_F(PlayerLoadTest, OpenFailuresShowTheirBox) {
  const std::string wrong = temp_file({'V', 'O', 'L', 'K', 'E', '|', 'X', 'X', 'X', 'X', 'X', 'X',
                                       'X', 'X', 0, 0, 0, 0});
  struct Case {
    std::string path;
    int status;
    const char* text;
  } cases[] = {
      {"/nonexistent/folder/demo.dmo", IO_NOT_OPEN, "Load Error: Cannot open file for input.\n"},
      {"/tmp", IO_NOT_OPEN, "Load Error: Cannot open file for input.\n"},
      {wrong, IO_WRONG_FORMAT, "Load Error: File is in wrong format.\n"},
  };
  for (const Case& c : cases) {
    int status = -1;
    const std::string shown = stderr_of([&] { status = player->load_document(c.path.c_str()); });
    EXPECT_EQ(status, c.status) << c.path;
    EXPECT_EQ(shown, c.text) << c.path;
  }
  std::remove(wrong.c_str());

  // From memory, 40 'x' bytes fail the magic check the same way the file did and show the same
  // box.
  const std::vector<uint8_t> not_a_document(40, 'x');
  std::string shown;
  EXPECT_EQ(load(not_a_document, &shown), IO_WRONG_FORMAT);
  EXPECT_EQ(shown, "Load Error: File is in wrong format.\n");
}

// A FIFO named as the document would hold the open until a writer came: it is refused at once
// as a file that cannot be read.
TEST_F(PlayerLoadTest, AFifoIsRefusedWithoutWaiting) {
  const test_files::TempFolder folder;
  const std::string fifo = folder / "demo.dmo";
  // ASSERT stops the test if the FIFO cannot be made. Mode 0600 lets only the owner open it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int status = -1;
  std::string shown;
  EXPECT_TRUE(test_files::returns_without_a_writer(fifo, [&] {
    shown = stderr_of([&] { status = player->load_document(fifo.c_str()); });
  }));
  EXPECT_EQ(status, IO_NOT_OPEN);
  EXPECT_EQ(shown, "Load Error: Cannot open file for input.\n");
}

// Unlike a file that fails to open, a null pointer with a nonzero size and a zero-length block
// both return IO_NOT_OPEN without printing any box.
TEST_F(PlayerLoadTest, AnEmptyBlockFailsWithoutABox) {
  const uint8_t byte = 0;
  std::string shown = stderr_of([&] {
    EXPECT_EQ(player->load_document_from_memory(nullptr, 100), IO_NOT_OPEN);
    EXPECT_EQ(player->load_document_from_memory(&byte, 0), IO_NOT_OPEN);
  });
  EXPECT_EQ(shown, "");
}

// A file entry whose class is not in the registry fails with IO_READ_ERROR. The expected text is
// compared byte for byte, so its wording and spelling must stay as printed.
TEST_F(PlayerLoadTest, AMissingImportableClassFailsWithItsText) {
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 100, ColorC(), {}));
  const auto document = DocumentBuilder()
                            .missing_file(composition_test::TEST_MISSING_CLASS, "Lost Importer")
                            .scene(*scene)
                            .bytes();
  std::string shown;
  EXPECT_EQ(load(document, &shown), IO_READ_ERROR);
  // Class ids print as lowercase hex padded to eight digits: TEST_MISSING_CLASS appears as
  // (0x7e5700ff, 0x00000010).
  EXPECT_EQ(shown,
            "Load Error: Loading file failed.\n\nFollowing error occured:\n"
            "- Load File: Importable Lost Importer (0x7e5700ff, 0x00000010) cannot be created. "
            "Propably missing DLL.\n\n");
}

// A device chunk with an unknown class gets a line of its own. For example, ClassIdC(0xABCDEF01,
// 7) prints as (0xabcdef01, 0x00000007).
TEST_F(PlayerLoadTest, AMissingDeviceClassFailsWithItsText) {
  const auto document = DocumentBuilder().device(ClassIdC(0xABCDEF01, 7), "Lost Device").bytes();
  std::string shown;
  EXPECT_EQ(load(document, &shown), IO_READ_ERROR);
  EXPECT_EQ(shown,
            "Load Error: Loading file failed.\n\nFollowing error occured:\n"
            "- Device driver: Device driver Lost Device (0xabcdef01, 0x00000007) cannot be "
            "created. Propably missing DLL.\n\n");
}

// Both classes are registered, but each is named in a chunk of the wrong kind, so the load fails
// with the same "cannot be created" text as an unknown class.
TEST_F(PlayerLoadTest, AClassOfTheWrongKindIsNotCreated) {
  // A file entry naming an effect class, and a device chunk naming an importer class.
  const auto as_file = DocumentBuilder().missing_file(PROBE_EFFECT_CLASS, "Probe Effect").bytes();
  std::string shown;
  EXPECT_EQ(load(as_file, &shown), IO_READ_ERROR);
  EXPECT_NE(shown.find("- Load File: Importable Probe Effect (0x7e570010, 0x00000010) cannot"),
            std::string::npos);
  const auto as_device =
      DocumentBuilder().device(composition_test::TEST_IMPORTABLE_CLASS, "Not A Device").bytes();
  // shown is overwritten by this second load, so the search sees only the device chunk's text.
  EXPECT_EQ(load(as_device, &shown), IO_READ_ERROR);
  EXPECT_NE(shown.find("- Device driver: Device driver Not A Device (0x7e570002"), std::string::npos);
}

TEST_F(PlayerLoadTest, TheFamilyDecidesWhatAChunkMayCreate) {
  // Descriptors whose class type says one kind and whose family another: the family decides,
  // because what is created is used through the family's base class. (Where a case expects
  // creation, the test class is of the family its descriptor names; the others are never
  // created.)
  static ClassDescOfC<TestImportableC> importer_as_effect(
      CLASS_TYPE_IMPORTER, ClassIdC(0x7E570020, 0x10), SUPERCLASS_EFFECT, "Importer As Effect");
  static ClassDescOfC<TestImportableC> importer_as_device(CLASS_TYPE_IMPORTER,
                                                          ClassIdC(0x7E570021, 0x10),
                                                          SUPERCLASS_GRAPHICS_DEVICE, "Importer As Device");
  // 0x5000000 is a family that neither kind of chunk accepts.
  static ClassDescOfC<TestImportableC> no_family(CLASS_TYPE_IMPORTER, ClassIdC(0x7E570022, 0x10),
                                                 SuperClassIdC(0x5000000), "No Family");
  static ClassDescOfC<TestImportableC> effect_typed_image(
      CLASS_TYPE_EFFECT, ClassIdC(0x7E570023, 0x10), SUPERCLASS_IMAGE_IMPORT, "Effect Typed Image");
  static ClassDescOfC<TestImportableC> image_map(CLASS_TYPE_IMPORTER, ClassIdC(0x7E570024, 0x10),
                                                 SUPERCLASS_IMAGE_MAP_IMPORT, "Image Map");
  static ClassDescOfC<TestImportableC> effect_file(CLASS_TYPE_IMPORTER, ClassIdC(0x7E570025, 0x10),
                                                   SuperClassIdC(0x10ABC000), "Effect File");
  static ClassDescOfC<RecordingDeviceC> device_as_importer(
      CLASS_TYPE_DEVICE_DRIVER, ClassIdC(0x7E570026, 0x10), SUPERCLASS_IMPORT, "Device As Importer");
  static ClassDescOfC<RecordingDeviceC> importer_typed_device(
      CLASS_TYPE_IMPORTER, ClassIdC(0x7E570027, 0x10), SUPERCLASS_GRAPHICS_DEVICE,
      "Importer Typed Device");
  // These descriptors are added to this test's player after init, and the loads below still find
  // them in its registry.
  for (PluginClass::ClassDescC* desc :
       std::initializer_list<PluginClass::ClassDescC*>{&importer_as_effect, &importer_as_device, &no_family,
                                                       &effect_typed_image, &image_map, &effect_file,
                                                       &device_as_importer, &importer_typed_device}) {
    player->register_class(desc);
  }
  // Expected results: in file entries, only the image, image-map and 0x10ABC000 families are
  // created; the effect, graphics-device and 0x5000000 families are refused. In device chunks,
  // only the graphics-device family is created. effect_typed_image appears twice, to show that one
  // descriptor can be accepted in a file entry and refused in a device chunk.
  struct Case {
    PluginClass::ClassDescC* desc;
    bool as_device;
    bool created;
  } cases[] = {
      {&importer_as_effect, false, false}, {&importer_as_device, false, false},
      {&no_family, false, false},          {&effect_typed_image, false, true},
      {&image_map, false, true},
      {&effect_file, false, true},         {&device_as_importer, true, false},
      {&importer_typed_device, true, true},
      {&effect_typed_image, true, false},
  };
  // Each case writes a one-chunk document. The file entry carries only the class id and name, so
  // the object's own load has nothing to read.
  for (const Case& c : cases) {
    DocumentBuilder builder;
    const ClassIdC class_id = c.desc->get_class_id();
    if (c.as_device) {
      builder.device(class_id, c.desc->get_name());
    } else {
      builder.missing_file(class_id, c.desc->get_name());
    }
    std::string shown;
    // The same player loads every case. Each load replaces the file list, so a created entry
    // leaves a count of exactly 1.
    const int status = load(builder.bytes(), &shown);
    // The trace is opened after the load, so it labels the expectations that follow.
    SCOPED_TRACE(std::string(c.desc->get_name()) + (c.as_device ? " in a device chunk" : " in a file entry"));
    EXPECT_EQ(status, c.created ? IO_OK : IO_READ_ERROR);
    // The "cannot be created" text must appear exactly when the case expects refusal.
    EXPECT_EQ(shown.find(" cannot be created. Propably missing DLL.") == std::string::npos, c.created)
        << shown;
    if (c.created && c.as_device) {
      // The lookup uses RECORDING_DEVICE_CLASS, the id the created object reports, not the
      // descriptor's 0x7E570027.
      EXPECT_NE(player->get_device_context()->get_device(RECORDING_DEVICE_CLASS), nullptr);
    } else if (c.created) {
      EXPECT_EQ(player->get_file_list()->get_file_count(), 1);
    }
  }
}

// An importable whose load runs out of memory, as one holding a count it cannot make room for.
class OutOfMemoryImportableC : public TestImportableC {
 public:
  // Throwing from load reaches the player's document load. There it becomes IO_READ_ERROR with an
  // "Out of memory" line, with no "- " prefix and no class name.
  int load(ChunkReaderC*) override { throw std::bad_alloc(); }
};

TEST_F(PlayerLoadTest, MemoryRunningOutEndsTheLoadWithItsText) {
  // It is registered in the plain import family, so the file entry accepts it and its load is
  // actually reached.
  static ClassDescOfC<OutOfMemoryImportableC> desc(CLASS_TYPE_IMPORTER, ClassIdC(0x7E570030, 0x10),
                                                   SUPERCLASS_IMPORT, "Out Of Memory");
  player->register_class(&desc);
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 100, ColorC(), {}));
  const auto document =
      DocumentBuilder().missing_file(desc.get_class_id(), desc.get_name()).scene(*scene).bytes();
  std::string shown;
  EXPECT_EQ(load(document, &shown), IO_READ_ERROR);
  EXPECT_EQ(shown,
            "Load Error: Loading file failed.\n\nFollowing error occured:\n"
            "Load Doc: Out of memory.\n\n");
}

// The layer holds probe 1 and a TestEffectC. The bare player does not know the test effect, so it
// drops that effect without an error text and keeps the probe: one effect, IO_OK, nothing printed.
TEST_F(PlayerLoadTest, AMissingEffectClassIsLeftOut) {
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 100, ColorC(), {LayerPlan{0, 100, 0, {1}}}));
  scene->get_layer(0)->add_effect(new TestEffectC());
  // Saved with the test effect's class known, loaded without it.
  const auto document =
      DocumentBuilder().scene(*scene).device(CLASS_OPENGL_DEVICE, "OpenGL").bytes();
  // This player registers only the OpenGL device and the probe, not the composition test classes
  // the document names.
  PlayerC bare;
  bare.register_class(get_opengl_device_desc());
  bare.register_class(probe_effect_desc());
  bare.init(nullptr, false);
  std::string shown = stderr_of(
      [&] { EXPECT_EQ(bare.load_document_from_memory(document.data(), document.size()), IO_OK); });
  EXPECT_EQ(shown, "");
  ASSERT_EQ(bare.get_scene()->get_layer_count(), 1);
  EXPECT_EQ(bare.get_scene()->get_layer(0)->get_effect_count(), 1);
}

// 0x3000 and 0x6000 are empty chunks, and there is no device chunk. The load still returns IO_OK,
// but it prints a box and adds the OpenGL driver itself, leaving the scene with no layers.
TEST_F(PlayerLoadTest, WithoutADeviceChunkTheOpenGLDriverIsAdded) {
  const auto document = DocumentBuilder().other(0x3000).other(0x6000).bytes();
  std::string shown;
  ASSERT_EQ(load(document, &shown), IO_OK);
  EXPECT_EQ(shown, "Load Error: No default device driver.\n");
  EXPECT_EQ(player->get_scene()->get_layer_count(), 0);
  ASSERT_EQ(player->get_device_context()->get_device_count(), 1);
  EXPECT_EQ(player->get_device_context()->get_device_at(0)->get_class_id(), CLASS_OPENGL_DEVICE);
}

// With nothing registered, the fallback driver cannot be made either. The status becomes
// IO_NOT_OPEN and two boxes are printed, the first matching the previous test.
TEST_F(PlayerLoadTest, WithoutAnyGraphicsDriverTheLoadFails) {
  PlayerC bare;
  bare.init(nullptr, false);
  const auto document = DocumentBuilder().other(0x3000).bytes();
  int status = -1;
  const std::string shown = stderr_of(
      [&] { status = bare.load_document_from_memory(document.data(), document.size()); });
  EXPECT_EQ(status, IO_NOT_OPEN);
  EXPECT_EQ(shown,
            "Load Error: No default device driver.\n"
            "Load Error: Loading file failed.\n\nFollowing error occured:\n"
            "Load Doc: Could not initialise graphics device.\n\n");
}

// Cutting the last 9 bytes gives a read error whose box lists no error lines, leaving only the
// blank lines around the empty list.
TEST_F(PlayerLoadTest, TruncatedDataFailsWithoutTexts) {
  auto document = simple_document();
  document.resize(document.size() - 9);
  std::string shown;
  EXPECT_EQ(load(document, &shown), IO_READ_ERROR);
  EXPECT_EQ(shown, "Load Error: Loading file failed.\n\n\n");
}

// The scene chunk is written as version 0x10002. The player passes over it and keeps a new default
// scene, so the width is 640 rather than 999.
TEST_F(PlayerLoadTest, MusicNameAndNewerChunksAreHandled) {
  std::unique_ptr<SceneC> newer(make_scene(999, 999, 5, ColorC(), {}));
  const auto document = DocumentBuilder()
                            .music_name("C:\\demo\\music.mp3")
                            .scene(*newer, 0x10002)  // a newer layout: passed over
                            .device(CLASS_OPENGL_DEVICE, "OpenGL")
                            .bytes();
  ASSERT_EQ(load(document), IO_OK);
  EXPECT_EQ(player->get_music_file_name(), "C:\\demo\\music.mp3");
  EXPECT_EQ(player->get_scene()->get_width(), 640);  // the new scene's default
}

// The folder takes a list entry too, with a name and no importable. That is why b lands at index 2
// and the file count is 3, not 2.
TEST_F(PlayerLoadTest, FoldersAndFileEntriesShareTheIndexSequence) {
  TestImageImportableC a("a.png");
  TestImageImportableC skipped("skipped.png");
  TestImageImportableC b("b.png");
  // The effect refers to index 2: folder 0, a 1, (skipped takes no index), b 2.
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 100, ColorC(), {}));
  LayerC* layer = LayerC::create(scene.get());
  auto* effect = new TestEffectC();
  TestImageImportableC picture("stored.png");
  // Only the host value of this local handle matters: after loading, the effect's slot points at
  // file-list entry 2, not at a copy of this handle.
  FileHandleC stored;
  stored.set_importable(&picture);
  stored.set_host_value(2);
  effect->image()->set_file(0, &stored);
  layer->add_effect(effect);
  scene->add_layer(layer);
  const auto document = DocumentBuilder()
                            .folder("Pictures", -1)
                            .file_in_folder(a, 0)
                            .file(skipped, 0x10002)
                            .file(b)
                            .scene(*scene)
                            .device(CLASS_OPENGL_DEVICE, "OpenGL")
                            .bytes();
  ASSERT_EQ(load(document), IO_OK);
  FileListC* files = player->get_file_list();
  ASSERT_EQ(files->get_file_count(), 3);
  EXPECT_STREQ(files->get_file(0)->get_name(), "Pictures");
  EXPECT_EQ(files->get_file(0)->get_importable(), nullptr);
  // file_in_folder(a, 0) points a at the "Pictures" folder, which is entry 0.
  EXPECT_EQ(files->get_file(1)->get_folder_index(), 0);
  EXPECT_EQ(files->get_file(1)->get_importable()->get_file_name(), std::string("a.png"));
  EXPECT_EQ(files->get_file(2)->get_importable()->get_file_name(), std::string("b.png"));
  auto* loaded = static_cast<TestEffectC*>(player->get_scene()->get_layer(0)->get_effect(0));
  EXPECT_EQ(loaded->image()->get_file_handle(0), files->get_file(2));
}

// A saved reference of 5 with only one file entry does not fail the load. The reader records one
// error and the effect's slot stays null.
TEST_F(PlayerLoadTest, AReferenceBeyondTheEntriesIsLeftEmpty) {
  TestImageImportableC a("a.png");
  std::unique_ptr<SceneC> scene(make_scene(64, 64, 100, ColorC(), {}));
  LayerC* layer = LayerC::create(scene.get());
  auto* effect = new TestEffectC();
  TestImageImportableC picture("stored.png");
  FileHandleC stored;
  stored.set_importable(&picture);
  stored.set_host_value(5);
  effect->image()->set_file(0, &stored);
  layer->add_effect(effect);
  scene->add_layer(layer);
  const auto document =
      DocumentBuilder().file(a).scene(*scene).device(CLASS_OPENGL_DEVICE, "OpenGL").bytes();
  // The reader is opened directly on the player's registry so that its error list can be inspected
  // after read_document. load_document_from_memory would keep that list to itself.
  MemChunkReaderC reader(&player->get_registry());
  ASSERT_EQ(reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                               DOCUMENT_MAGIC_LENGTH),
            IO_OK);
  EXPECT_EQ(player->read_document(reader), IO_OK);
  ASSERT_EQ(reader.get_error_count(), 1);
  EXPECT_STREQ(reader.get_error_text(0), "Load Doc: FileHandle patching failed.");
  auto* loaded = static_cast<TestEffectC*>(player->get_scene()->get_layer(0)->get_effect(0));
  EXPECT_EQ(loaded->image()->get_file_handle(0), nullptr);
}

// The progress callback is a plain function without captures, so the fractions are collected in a
// global that the test clears first.
std::vector<float> g_progress;
void note_progress(float fraction) { g_progress.push_back(fraction); }

TEST_F(PlayerLoadTest, ProgressIsReportedBeforeTheFirstChunkAndAfterEach) {
  g_progress.clear();
  player->set_progress_callback(note_progress);
  // Three top-level chunks give four reports: 0 before the first, then one after each chunk, the
  // last being 1.0, each larger than the one before.
  ASSERT_EQ(load(simple_document()), IO_OK);  // three top-level chunks
  ASSERT_EQ(g_progress.size(), 4u);
  EXPECT_EQ(g_progress.front(), 0.0f);
  EXPECT_FLOAT_EQ(g_progress.back(), 1.0f);
  for (size_t i = 1; i < g_progress.size(); ++i) EXPECT_GT(g_progress[i], g_progress[i - 1]);

  // A failing chunk is still reported before the load stops.
  g_progress.clear();
  // Reports come at 0, after 0x3000 and after the failing file entry. The 0x6000 chunk is never
  // read, so there are 3 reports, not 4.
  const auto failing = DocumentBuilder()
                           .other(0x3000)
                           .missing_file(composition_test::TEST_MISSING_CLASS, "Lost")
                           .other(0x6000)
                           .bytes();
  EXPECT_EQ(load(failing), IO_READ_ERROR);
  EXPECT_EQ(g_progress.size(), 3u);
}

// g_live_importables counts live test importables. A second load frees the first document's
// importable, so the count stays one above the start. Devices, however, accumulate in the player's
// context.
TEST_F(PlayerLoadTest, ALoadReplacesTheDocument) {
  const int live_before = composition_test::g_live_importables;
  ASSERT_EQ(load(simple_document()), IO_OK);
  EXPECT_EQ(composition_test::g_live_importables, live_before + 1);
  SceneC* first = player->get_scene();
  ASSERT_EQ(load(simple_document()), IO_OK);
  EXPECT_NE(player->get_scene(), nullptr);
  EXPECT_EQ(player->get_scene()->get_layer_count(), 1);
  EXPECT_EQ(composition_test::g_live_importables, live_before + 1);
  (void)first;
  // Devices read from a document are added to the context the player made: two now.
  EXPECT_EQ(player->get_device_context()->get_device_count(), 2);
  // Destroying the player here, before the fixture tears down, lets the test see the last
  // importable freed.
  player.reset();
  EXPECT_EQ(composition_test::g_live_importables, live_before);
}

}  // namespace

namespace {

TEST_F(PlayerLoadTest, BrokenDocumentsFailCleanly) {
  const auto document = simple_document();
  // Every truncation, and single bytes changed all over the document.
  for (size_t size = 1; size < document.size(); ++size) {
    const std::vector<uint8_t> cut(document.begin(), document.begin() + static_cast<long>(size));
    const int status = load(cut);
    EXPECT_TRUE(status >= IO_OK && status <= IO_WRONG_FORMAT) << size;
  }
  // A fixed seed and a fixed multiplier and increment make the 400 changes repeatable, and
  // arithmetic on uint32_t wraps modulo 2^32.
  uint32_t state = 1;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> changed = document;
    state = state * 214013u + 2531011u;
    // Positions skip the magic, so each change reaches the chunk data. For example, round 0 gives
    // state 2745024, state >> 8 = 10722, and the index is DOCUMENT_MAGIC_LENGTH + 10722 % (size -
    // DOCUMENT_MAGIC_LENGTH).
    const size_t at = DOCUMENT_MAGIC_LENGTH + (state >> 8) % (changed.size() - DOCUMENT_MAGIC_LENGTH);
    // The new byte is the top eight bits of the state. In round 0 that is 2745024 >> 24 = 0.
    changed[at] = static_cast<uint8_t>(state >> 24);
    const int status = load(changed);
    EXPECT_TRUE(status >= IO_OK && status <= IO_WRONG_FORMAT) << at;
  }
}

}  // namespace
