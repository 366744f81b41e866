/*
 * Runs the scene importer inside a whole player with a real OpenGL window, so every test skips
 * when no X server answers. Each test builds a document in memory with player_document, which
 * wraps the fixture's two importer chunks in one file-list entry carrying the importer's class id
 * and name. The test loads it with load_document_from_memory and reaches the importer through
 * first_importer. SetUp registers the OpenGL device and the importer descriptor before init, and
 * each test gets a fresh player. The tests cover the loaded graph and its cameras, buffer objects
 * made only by initialize_document, and a garbage body that loads as an empty scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/graphics_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "tests/platform/display_required.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using ulk_fixture::Bytes;
using ulk_fixture::ChunkBuilder;

// Frame rate 25, then a value the tests only read back, then start 10 and end 60: 60 − 10 = 50
// frames, which at 25 per second is 2 s.
const int32_t TIMING[4] = {25, 7, 10, 60};

// A document as the player reads it: one file-list entry holding the importer with the body.
Bytes player_document(const Bytes& body) {
  ChunkBuilder b;
  // The id pair and name match what UlkSceneDesc answers, so the entry is created as a
  // UlkSceneImporter.
  b.begin(0x1000, 0x10000).u32(0x66600009).u32(0x10).text("VRK ULK Scene");
  // The stored size equals the body's length, so the importer's size check passes and the body
  // itself is parsed.
  ulk_fixture::importer_chunks(b, "scenes/room.ulk", TIMING, static_cast<int32_t>(body.size()),
                               body);
  b.end();
  return b.document();
}

UlkSceneImporter* first_importer(PlayerC& player) {
  FileListC* files = player.get_file_list();
  // Anything other than exactly one entry counts as a failed load, and the tests' ASSERT_NE then
  // stops.
  if (files == nullptr || files->get_file_count() != 1) return nullptr;
  return dynamic_cast<UlkSceneImporter*>(files->get_file(0)->get_importable());
}

class UlkSceneDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
    // The third argument overwrites any value already set, so every test starts the player with
    // the same setting.
    setenv("SORVANTE_UNATTENDED", "window", 1);
    m_player.register_class(get_opengl_device_desc());
    m_player.register_class(UlkSceneDesc());
    m_player.init(nullptr, false);
  }

  PlayerC m_player;
};

// The whole road a player takes: the file-list entry, the importer's chunks, the scene body.
TEST_F(UlkSceneDocument, LoadGivesTheSceneAndItsCameras) {
  // The Pointer keeps the written graph alive until scene_body has serialised it.
  zel::Pointer<zel::Node> scene = ulk_fixture::three_camera_scene();
  const Bytes document = player_document(ulk_fixture::scene_body(scene.Get()));
  ASSERT_EQ(m_player.load_document_from_memory(document.data(), document.size()), IO_OK);
  UlkSceneImporter* importer = first_importer(m_player);
  ASSERT_NE(importer, nullptr);

  ASSERT_TRUE(importer->GetRoot());
  EXPECT_STREQ(importer->GetRoot()->GetName(), "root");
  // The name comes from the settings chunk, not from the document or the entry.
  EXPECT_STREQ(importer->get_file_name(), "scenes/room.ulk");
  // Depth first in slot order: B sits inside A and comes before the group's C.
  ASSERT_EQ(importer->GetCameraCount(), 3);
  const char* expected[] = {"Cam A", "Cam B", "Cam C"};
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(importer->GetCamera(i), nullptr);
    EXPECT_STREQ(importer->GetCamera(i)->GetName(), expected[i]);
    EXPECT_NE(importer->GetCamera(i)->GetCamera(), nullptr);
  }
  // Indices past either end give null rather than failing.
  EXPECT_EQ(importer->GetCamera(3), nullptr);
  EXPECT_EQ(importer->GetCamera(-1), nullptr);
  // Root, three camera nodes with a camera each, and the group.
  ASSERT_NE(importer->GetLoadedObjects(), nullptr);
  EXPECT_EQ(importer->GetLoadedObjects()->GetCount(), 8);
  int32_t timing[4] = {};
  importer->GetTiming(timing[0], timing[1], timing[2], timing[3]);
  EXPECT_EQ(timing[0], 25);
  EXPECT_EQ(timing[3], 60);
}

// Nothing else makes buffer objects: the document's initialisation, with the context current,
// moves a container of 4800 bytes (past the 4096-byte threshold) into one.
TEST_F(UlkSceneDocument, InitialisationPutsLargeContainersIntoBufferObjects) {
  // 400 vertices of three 4-byte floats are 4800 bytes, past the threshold.
  constexpr int32_t VERTICES = 400;
  zel::Pointer<zel::Node> root = new zel::Node();
  auto* vertices = new zel::SmartVector3fDataContainer(VERTICES);
  // Only the vertex container is given, so the vertex data is the one container large enough to
  // move.
  root->SetChild(0, new zel::TriMesh(VERTICES, vertices, nullptr, nullptr, nullptr, 0, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr));
  const Bytes document = player_document(ulk_fixture::scene_body(root.Get()));
  ASSERT_EQ(m_player.load_document_from_memory(document.data(), document.size()), IO_OK);
  UlkSceneImporter* importer = first_importer(m_player);
  ASSERT_NE(importer, nullptr);
  ASSERT_TRUE(importer->GetRoot());
  zel::Pointer<zel::Spatial> child = importer->GetRoot()->GetChild(0);
  ASSERT_TRUE(child);
  // The type check must pass before the static_cast below, which assumes a TriMesh.
  ASSERT_TRUE(child->GetTypeRecord().IsDerivedFrom(zel::TriMesh::TYPE));
  zel::SmartVector3fDataContainer* loaded =
      static_cast<zel::TriMesh*>(child.Get())->GetVertexContainer();
  ASSERT_NE(loaded, nullptr);
  // Loading alone leaves the id at zero; only initialisation creates the buffer.
  EXPECT_EQ(loaded->GetBufferId(), 0u);

  // As the player's run does: the window (and its context) first, then the initialisation.
  auto* device = static_cast<GraphicsDeviceC*>(
      m_player.get_device_context()->get_device(CLASS_OPENGL_DEVICE));
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->create_window(nullptr, nullptr, 1, GraphicsDeviceC::MODE_FRAMED, 64, 64, 0,
                                    nullptr));
  device->activate();
  m_player.initialize_document(1);
  EXPECT_NE(loaded->GetBufferId(), 0u);
  // The window is destroyed so the next test's player starts without one.
  device->destroy();
}

TEST_F(UlkSceneDocument, BrokenBodyLoadsNoSceneWithoutFailingTheDocument) {
  // 64 bytes of 0xA5 with a stored size of 64: the chunk is whole, so the load succeeds, but the
  // stream finds no scene.
  const Bytes document = player_document(Bytes(64, 0xA5));
  ASSERT_EQ(m_player.load_document_from_memory(document.data(), document.size()), IO_OK);
  UlkSceneImporter* importer = first_importer(m_player);
  ASSERT_NE(importer, nullptr);
  EXPECT_FALSE(importer->GetRoot());
  EXPECT_EQ(importer->GetCameraCount(), 0);
  EXPECT_EQ(importer->GetLoadedObjects(), nullptr);
  // This has no expectation; initialising a document whose importer has no scene just has to
  // return.
  m_player.initialize_document(1);
}

}  // namespace
