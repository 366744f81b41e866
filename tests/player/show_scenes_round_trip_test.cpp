// The show's four 3D scenes, as the player loads them from the embedded document (the import
// passes run on each): saved, loaded and saved again they give the same bytes, whether the
// second load runs the import passes or not, and the reload holds an object for every record.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/type_record.h"
#include "engine/scene/node.h"
#include "player/builtin_classes.h"
#include "player_fixture.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/player.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes save(zel::Object* top_level) {
  zel::SceneStream stream;
  stream.AddTopLevel(top_level);
  Bytes block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

// Loads the block, runs the import passes when asked, and saves what came back.
Bytes reload_and_save(const Bytes& block, bool import_passes) {
  zel::SceneStream stream;
  if (!stream.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data())) return {};
  if (import_passes) {
    stream.RegisterTopLevel();
    stream.FinishImport();
    stream.ClearRegistered();
  }
  return save(stream.GetTopLevel(0));
}

// How many objects of each class the block holds, as a load finds them.
std::map<std::string, int> classes_in(const Bytes& block) {
  std::map<std::string, int> classes;
  zel::SceneStream stream;
  if (!stream.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data())) return classes;
  const zel::LoadedObjects& loaded = *stream.GetLoadedObjects();
  for (int32_t i = 0; i < loaded.GetCount(); ++i) {
    if (zel::Object* object = loaded.Get(i)) ++classes[object->GetTypeRecord().GetName()];
  }
  return classes;
}

TEST(ShowScenesRoundTrip, EachSceneSavesTheSameBytesAfterAReload) {
  ::setenv("SORVANTE_UNATTENDED", "window", 1);
  PlayerC player;
  player.init(nullptr, false);
  register_builtin_classes(player);
  const Bytes document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player.load_document_from_memory(document.data(), document.size()), IO_OK);

  std::vector<std::string> scenes;
  FileListC* files = player.get_file_list();
  for (int i = 0; i < files->get_file_count(); ++i) {
    auto* importer = dynamic_cast<UlkSceneImporter*>(files->get_file(i)->get_importable());
    if (importer == nullptr) continue;
    SCOPED_TRACE(importer->get_file_name());
    scenes.push_back(importer->get_file_name());
    ASSERT_NE(importer->GetRoot().Get(), nullptr);
    const Bytes first = save(importer->GetRoot().Get());
    ASSERT_FALSE(first.empty());
    const Bytes plain = reload_and_save(first, false);
    EXPECT_EQ(classes_in(plain), classes_in(first));
    EXPECT_EQ(plain.size(), first.size());
    EXPECT_TRUE(plain == first);
    EXPECT_TRUE(reload_and_save(first, true) == first);
  }
  EXPECT_EQ(scenes, (std::vector<std::string>{"machine.ulk", "sparks.ulk", "garden.ulk",
                                               "puppet.ulk"}));
}

}  // namespace
