/*
 * Tests UlkSceneImporter without a display by loading its chunks straight from object documents
 * made with the fixture. Each test builds a fresh importer, feeds it hand-made chunks or files,
 * and reads back the root, cameras, loaded objects, name and timing. Three failure kinds behave
 * differently. A bad size or a cut chunk is IO_READ_ERROR. A body that does not parse loads with
 * IO_OK and no scene. A failed file import returns false. Each failure clears any scene already
 * held. weak_ptr copies of the loaded objects show that only the importer keeps them alive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_desc.h"
#include "runtime/time_context.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using ulk_fixture::Bytes;
using ulk_fixture::ChunkBuilder;

const int32_t TIMING[4] = {25, 7, 10, 60};

// A null node or name becomes "?", so a mismatch shows in the compared vector instead of crashing.
std::vector<std::string> camera_names(UlkSceneImporter& importer) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < importer.GetCameraCount(); ++i) {
    zel::CameraNode* node = importer.GetCamera(i);
    names.push_back(node != nullptr && node->GetName() != nullptr ? node->GetName() : "?");
  }
  return names;
}

// The importer's chunks inside a document, as a file list stores it.
Bytes importer_document(int32_t stored_size, const Bytes& body) {
  ChunkBuilder b;
  ulk_fixture::importer_chunks(b, "scene.ulk", TIMING, stored_size, body);
  return b.object_document();
}

Bytes three_camera_body() {
  zel::Pointer<zel::Node> root = ulk_fixture::three_camera_scene();
  return ulk_fixture::scene_body(root.Get());
}

TEST(UlkSceneDesc, AnswersItsTable) {
  PluginClass::ClassDescC* desc = UlkSceneDesc();
  ASSERT_NE(desc, nullptr);
  // A second call returns the same pointer, so the descriptor is one shared instance.
  EXPECT_EQ(desc, UlkSceneDesc());
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_IMPORTER);
  EXPECT_EQ(desc->get_class_id(), ClassIdC(0x66600009, 0x10));
  EXPECT_EQ(desc->get_super_class_id(), SuperClassIdC(0x2000000));
  EXPECT_STREQ(desc->get_name(), "VRK ULK Scene");
  EXPECT_STREQ(desc->get_long_name(), "VRK ULK Scene Importer");
  EXPECT_EQ(desc->get_extension_count(), 1);
  EXPECT_STREQ(desc->get_extension(0), "ulk");
  // Asking past the last extension gives null.
  EXPECT_EQ(desc->get_extension(1), nullptr);
  EXPECT_EQ(desc->get_required_interface_count(), 1);
  EXPECT_EQ(*desc->get_required_interface(0), ClassIdC(0, 10000));
  // Past the last required interface the answer is a zero id, not null, so it can be dereferenced.
  EXPECT_EQ(*desc->get_required_interface(1), ClassIdC(0, 0));

  // The created object belongs to the caller and is released at the end.
  CoreObjectC* object = desc->create();
  auto* importer = dynamic_cast<UlkSceneImporter*>(object);
  ASSERT_NE(importer, nullptr);
  EXPECT_EQ(importer->get_class_id(), ClassIdC(0x66600009, 0x10));
  EXPECT_EQ(importer->get_super_class_id(), SuperClassIdC(0x2000000));
  EXPECT_STREQ(importer->get_class_name(), "VRK ULK Scene");
  EXPECT_EQ(importer->get_default_effect(), ClassIdC(0x6660000A, 0x10));
  EXPECT_FALSE(importer->GetRoot());
  EXPECT_EQ(importer->GetCameraCount(), 0);
  EXPECT_EQ(importer->get_reference_file_count(), 0);
  object->release();
}

TEST(UlkSceneImporter, StoredBodySizeMustFitTheChunk) {
  const Bytes body = three_camera_body();
  const int32_t n = static_cast<int32_t>(body.size());
  Bytes short_body(body.begin(), body.begin() + n / 2);
  // With body length n, the chunk holds n bytes after the size. n + 1 or 0x7FFFFFFF asks for more
  // than that, so the load fails. Stored n with only n/2 bytes present fails the same way. Stored
  // n/2 over n/2 bytes passes the size check and only the parse fails.
  const struct {
    const char* what;
    int32_t stored_size;
    const Bytes* bytes;
    int status;
    bool has_root;
  } cases[] = {
      {"size of the body", n, &body, IO_OK, true},
      {"negative size", -1, &body, IO_READ_ERROR, false},
      {"size past the chunk", n + 1, &body, IO_READ_ERROR, false},
      {"huge size", 0x7FFFFFFF, &body, IO_READ_ERROR, false},
      {"chunk truncated to half the body", n, &short_body, IO_READ_ERROR, false},
      // The chunk is whole but the body breaks off inside a record: no scene, no error.
      {"size of half the body", n / 2, &short_body, IO_OK, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh importer for each case, so no case sees the scene of an earlier one.
    UlkSceneImporter importer;
    EXPECT_EQ(ulk_fixture::load_object(importer_document(c.stored_size, *c.bytes), importer),
              c.status);
    EXPECT_EQ(static_cast<bool>(importer.GetRoot()), c.has_root);
    // A loaded root here is always the three-camera graph, so the count is 3 or nothing.
    EXPECT_EQ(importer.GetCameraCount(), c.has_root ? 3 : 0);
    EXPECT_EQ(importer.GetLoadedObjects() != nullptr, c.has_root);
  }
}

TEST(UlkSceneImporter, FailedLoadAfterAGoodOneLeavesNoSceneAndNoCameras) {
  const Bytes good = three_camera_body();
  UlkSceneImporter importer;
  ASSERT_EQ(ulk_fixture::load_object(
                importer_document(static_cast<int32_t>(good.size()), good), importer),
            IO_OK);
  ASSERT_EQ(importer.GetCameraCount(), 3);
  // Only the importer keeps the objects of its load.
  std::weak_ptr<zel::LoadedObjects> objects = importer.GetLoadedObjects();
  ASSERT_FALSE(objects.expired());

  const Bytes garbage(40, 0xEE);
  // Garbage with a matching size still loads with IO_OK, but it replaces the earlier scene with
  // none.
  EXPECT_EQ(ulk_fixture::load_object(importer_document(40, garbage), importer), IO_OK);
  EXPECT_FALSE(importer.GetRoot());
  EXPECT_EQ(importer.GetCameraCount(), 0);
  EXPECT_EQ(importer.GetCamera(0), nullptr);
  EXPECT_EQ(importer.GetLoadedObjects(), nullptr);
  // The old objects are freed, not kept anywhere after the failed parse.
  EXPECT_TRUE(objects.expired());
}

TEST(UlkSceneImporter, DestructionFreesTheObjectsOfTheLoad) {
  const Bytes body = three_camera_body();
  std::weak_ptr<zel::LoadedObjects> objects;
  {
    UlkSceneImporter importer;
    ASSERT_EQ(ulk_fixture::load_object(
                  importer_document(static_cast<int32_t>(body.size()), body), importer),
              IO_OK);
    objects = importer.GetLoadedObjects();
    ASSERT_FALSE(objects.expired());
  }
  // The importer's destructor released the last owner of the loaded objects.
  EXPECT_TRUE(objects.expired());
}

TEST(UlkSceneImporter, BodyWhoseFirstObjectIsNoNodeGivesNoScene) {
  // A camera as the only top-level object: the body parses, but the first object is no node.
  zel::Pointer<zel::Camera> camera = new zel::Camera();
  const Bytes body = ulk_fixture::scene_body(camera.Get());
  ASSERT_FALSE(body.empty());
  UlkSceneImporter importer;
  EXPECT_EQ(ulk_fixture::load_object(
                importer_document(static_cast<int32_t>(body.size()), body), importer),
            IO_OK);
  EXPECT_FALSE(importer.GetRoot());
  // The parsed objects are dropped as well, not kept without a root.
  EXPECT_EQ(importer.GetLoadedObjects(), nullptr);
  EXPECT_EQ(importer.GetCameraCount(), 0);
}

TEST(UlkSceneImporter, ChunksOfOtherIdsOrVersionsArePassedOver) {
  const Bytes body = three_camera_body();
  ChunkBuilder b;
  // Version 103 instead of 104: the settings are skipped, so the name stays empty.
  b.begin(0x1000, 103).text("old").i32(1).i32(2).i32(3).i32(4).end();
  // Version 105 instead of 104: the body is skipped even though its size is right.
  b.begin(0x2000, 105).i32(static_cast<int32_t>(body.size())).bytes(body).end();
  // An unknown id is passed over without a read error.
  b.begin(0x3000, 104).u32(99).end();
  UlkSceneImporter importer;
  EXPECT_EQ(ulk_fixture::load_object(b.object_document(), importer), IO_OK);
  EXPECT_STREQ(importer.get_file_name(), "");
  EXPECT_FALSE(importer.GetRoot());
  EXPECT_EQ(importer.GetCameraCount(), 0);
}

TEST(UlkSceneImporter, TruncatedSettingsChunkIsAReadError) {
  ChunkBuilder b;
  // The chunk ends after two of the four timing values. Unlike a body that does not parse, this
  // fails the load.
  b.begin(0x1000, 104).text("scene.ulk").i32(25).i32(7).end();
  UlkSceneImporter importer;
  EXPECT_EQ(ulk_fixture::load_object(b.object_document(), importer), IO_READ_ERROR);
}

TEST(UlkSceneImporter, SaveLoadSaveIsStableAndCutsTheNameTo255) {
  const Bytes body = three_camera_body();
  const std::string long_name(300, 'n');
  ChunkBuilder b;
  ulk_fixture::importer_chunks(b, long_name, TIMING, static_cast<int32_t>(body.size()), body);
  UlkSceneImporter first;
  ASSERT_EQ(ulk_fixture::load_object(b.object_document(), first), IO_OK);
  ASSERT_EQ(first.GetCameraCount(), 3);

  // The 300-character name goes out cut to 255 characters.
  const Bytes saved = ulk_fixture::save_object(first);
  UlkSceneImporter second;
  ASSERT_EQ(ulk_fixture::load_object(saved, second), IO_OK);
  EXPECT_EQ(std::string(second.get_file_name()), long_name.substr(0, 255));
  EXPECT_EQ(camera_names(second), (std::vector<std::string>{"Cam A", "Cam B", "Cam C"}));
  int32_t timing[4] = {};
  second.GetTiming(timing[0], timing[1], timing[2], timing[3]);
  EXPECT_EQ(timing[1], 7);
  EXPECT_EQ(timing[3], 60);
  // A second round trip gives the same bytes, so nothing drifts across repeated saves.
  EXPECT_EQ(ulk_fixture::save_object(second), saved);

  // Hand-built: the same chunks with the cut name and the body as stored.
  ChunkBuilder expected;
  ulk_fixture::importer_chunks(expected, long_name.substr(0, 255), TIMING,
                               static_cast<int32_t>(body.size()), body);
  // Saving writes the stored size and the body as they were loaded, with nothing re-serialised
  // from the graph.
  EXPECT_EQ(saved, expected.object_document());
}

TEST(UlkSceneImporter, ImportReadsAFileAndFailedImportLeavesNothing) {
  zel::Pointer<zel::Node> scene = ulk_fixture::three_camera_scene();
  // Files start with the version header from scene_file, unlike the headerless bodies in chunks.
  const std::string good = ulk_fixture::write_temp_file("good.ulk", ulk_fixture::scene_file(scene.Get()));
  zel::Pointer<zel::Camera> camera = new zel::Camera();
  const std::string not_node =
      ulk_fixture::write_temp_file("camera.ulk", ulk_fixture::scene_file(camera.Get()));
  const std::string broken = ulk_fixture::write_temp_file("broken.ulk", Bytes(10, 'V'));

  UlkSceneImporter importer;
  ASSERT_TRUE(importer.load_file(good.c_str(), nullptr));
  // The file name becomes the path passed to load_file.
  EXPECT_EQ(importer.get_file_name(), good);
  EXPECT_EQ(camera_names(importer), (std::vector<std::string>{"Cam A", "Cam B", "Cam C"}));
  // The first stream of the import is the one whose objects make the graph.
  ASSERT_NE(importer.GetLoadedObjects(), nullptr);
  // The same 8 objects as through the document: root, three camera nodes, three cameras and the
  // group.
  EXPECT_EQ(importer.GetLoadedObjects()->GetCount(), 8);
  // A fresh graph, not the one the file was written from.
  EXPECT_NE(importer.GetRoot().Get(), scene.Get());

  // A file whose top object is a camera, 10 bytes shorter than the 21-byte header, and a path that
  // does not exist.
  for (const std::string& path : {not_node, broken, std::string("/nonexistent/x.ulk")}) {
    SCOPED_TRACE(path);
    // Reloading the good file first means each failure is seen clearing a loaded scene, not an
    // empty importer.
    ASSERT_TRUE(importer.load_file(good.c_str(), nullptr));
    ASSERT_EQ(importer.GetCameraCount(), 3);
    EXPECT_FALSE(importer.load_file(path.c_str(), nullptr));
    EXPECT_FALSE(importer.GetRoot());
    EXPECT_EQ(importer.GetCameraCount(), 0);
    EXPECT_EQ(importer.GetCamera(0), nullptr);
    EXPECT_EQ(importer.GetLoadedObjects(), nullptr);
    // The name takes the failed path even though nothing was loaded.
    EXPECT_EQ(importer.get_file_name(), path);
  }
  std::remove(good.c_str());
  std::remove(not_node.c_str());
  std::remove(broken.c_str());
}

TEST(UlkSceneImporter, InfoCountsEveryNodeBelowTheRoot) {
  // Two children, one of them with three: five nodes.
  zel::Pointer<zel::Node> root = new zel::Node();
  auto* parent = new zel::Node();
  for (int i = 0; i < 3; ++i) parent->SetChild(i, new zel::Node());
  root->SetChild(0, parent);
  root->SetChild(1, new zel::Node());
  const Bytes body = ulk_fixture::scene_body(root.Get());
  UlkSceneImporter importer;
  ASSERT_EQ(ulk_fixture::load_object(
                importer_document(static_cast<int32_t>(body.size()), body), importer),
            IO_OK);
  // 5 counts the parent, its three children and the second child; the root itself is not counted.
  EXPECT_EQ(std::string(importer.get_info()).substr(0, 8), "5 nodes ");
  EXPECT_EQ(importer.GetCameraCount(), 0);
  EXPECT_EQ(importer.GetCamera(0), nullptr);

  UlkSceneImporter empty;
  // An importer that has loaded nothing reports zero nodes and zero sizes.
  EXPECT_STREQ(empty.get_info(), "0 nodes | disk 0.00KB | mem 0.00KB");
}

TEST(UlkSceneImporter, DurationAndLabelsFollowTheStoredTiming) {
  const Bytes body;
  ChunkBuilder b;
  // An empty body with stored size 0 loads only the settings, which is all the timing needs.
  ulk_fixture::importer_chunks(b, "t.ulk", TIMING, 0, body);
  UlkSceneImporter importer;
  ASSERT_EQ(ulk_fixture::load_object(b.object_document(), importer), IO_OK);
  // 50 frames at 25 per second are 2 s; 120 beats a minute with division 4 are 2048 ticks a
  // second.
  TimeContextC context(120, 4, 2);
  // 2 s × 2048 ticks a second = 4096.
  EXPECT_EQ(importer.get_duration(&context), 4096);
  // 60 beats a minute halves the ticks, and the shared context keeps that for calls without one.
  TimeContextC slow(60, 4, 2);
  // At 60 beats a minute there are 1024 ticks a second, so 2 s × 1024 = 2048.
  EXPECT_EQ(importer.get_duration(&slow), 2048);
  EXPECT_EQ(importer.get_duration(nullptr), 2048);
  // The labels are the stored start and end values, not converted to ticks.
  EXPECT_DOUBLE_EQ(importer.get_start_label(&context), 10.0);
  EXPECT_DOUBLE_EQ(importer.get_end_label(&context), 60.0);
}

TEST(UlkSceneImporter, RestoreTakesNameReferencesAndThreeTimingValues) {
  const Bytes body;
  ChunkBuilder b;
  ulk_fixture::importer_chunks(b, "source.ulk", TIMING, 0, body);
  UlkSceneImporter source;
  ASSERT_EQ(ulk_fixture::load_object(b.object_document(), source), IO_OK);
  UlkSceneImporter target;
  // The target takes the name and timing values 1 to 3 from the source.
  target.restore(&source);
  EXPECT_STREQ(target.get_file_name(), "source.ulk");
  int32_t timing[4] = {};
  target.GetTiming(timing[0], timing[1], timing[2], timing[3]);
  // The target keeps its own 30, not the source's 25.
  EXPECT_EQ(timing[0], 30);  // the frame rate is not taken
  EXPECT_EQ(timing[1], 7);
  EXPECT_EQ(timing[2], 10);
  EXPECT_EQ(timing[3], 60);
  // The undo copy points back to its source and belongs to the caller, which releases it.
  EditableC* undo = source.create_undo_copy();
  EXPECT_EQ(undo->get_source(), &source);
  undo->release();
}

}  // namespace
