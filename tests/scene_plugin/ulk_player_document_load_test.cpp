// Documents whose player effect holds exposed parameters that refer to files, loaded whole by
// the player: file references are filled in only after the last chunk, so every object that
// recorded one must still be alive then, also when its group failed to load or was replaced.
// The sanitizer build catches a write into a freed object; the checks below catch a reference
// that was not filled in or a group kept that should have gone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/exposed_param_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/param.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using ulk_fixture::Bytes;
using ulk_fixture::ChunkBuilder;

// A folder entry: the file-list handle 0 that the file parameters below name.
void folder_entry(ChunkBuilder& b) {
  b.begin(0x1000, 0x10001).u32(1).i32(-1).text("pictures").end();
}

// One parameter chunk of a group's parameter list: chunk 0x2000 + id holding type, name and
// style, then the parameter's own chunks that `body` writes.
template <class Body>
void parameter(ChunkBuilder& b, int32_t id, int32_t type, const char* name, Body body) {
  b.begin(0x2000 + static_cast<uint32_t>(id), 1).i32(type).text(name).i32(0);
  body(b);
  b.end();
}

// A file parameter's chunk 0x8000: the file-list index, then the two filters.
void file_chunk(ChunkBuilder& b, int32_t index) {
  b.begin(0x8000, 1).i32(index).u32(0).u32(0).u32(0).end();
}

void file_parameter(ChunkBuilder& b, int32_t id, const char* name) {
  parameter(b, id, PARAM_TYPE_FILE, name, [](ChunkBuilder& p) { file_chunk(p, 0); });
}

// A group of the container's group list: its id, then chunk 0x1500 with the group part
// (chunk 0x1000: name, flags, exposed flags) and the parameter list (chunk 0x1500: the stored
// count, then what `params` writes).
template <class Params>
void group(ChunkBuilder& b, int32_t id, const char* name, int32_t stored_count, Params params) {
  b.i32(id).begin(0x1500, 1);
  b.begin(0x1000, 1).text(name).u32(0).i32(0).end();
  b.begin(0x1500, 1).i32(stored_count);
  params(b);
  b.end();
  b.end();
}

// The container's chunks: named-group counter, group list (count, then what `groups`
// writes), an empty record list.
template <class Groups>
void container(ChunkBuilder& b, uint16_t group_count, Groups groups) {
  b.begin(0x4000, 1);
  b.begin(0x500, 1).u8(0).u8(0).end();
  b.begin(0x1000, 1).u8(static_cast<uint8_t>(group_count)).u8(0);
  groups(b);
  b.end();
  b.begin(0x2000, 1).u8(0).u8(0).end();
  b.end();
}

// The document: the folder entry, then a scene with one layer whose one effect is the scene
// player effect holding the chunks that `effect` writes.
template <class Effect>
Bytes document(Effect effect) {
  ChunkBuilder b;
  folder_entry(b);
  b.begin(0x2000, 1);
  b.begin(0x2000, 1);  // layer
  b.begin(0x2000, 1).u32(0x6660000A).u32(0x10).text("VRK ULK Player");
  effect(b);
  b.end();
  b.end();
  b.end();
  return b.document();
}

class UlkPlayerDocumentLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    // The missing device is reported in a box: on stderr only.
    setenv("SORVANTE_UNATTENDED", "window", 1);
    m_player.register_class(get_opengl_device_desc());
    m_player.register_class(UlkPlayerDesc());
    m_player.init(nullptr, false);
  }

  int load(const Bytes& bytes) {
    return m_player.load_document_from_memory(bytes.data(), bytes.size());
  }

  zel::ExposedParamContainer* exposed() {
    SceneC* scene = m_player.get_scene();
    if (scene == nullptr || scene->get_layer_count() != 1) return nullptr;
    auto* effect = dynamic_cast<UlkPlayerEffect*>(scene->get_layer(0)->get_effect(0));
    return effect != nullptr ? effect->GetExposedParams() : nullptr;
  }

  FileHandleC* folder() { return m_player.get_file_list()->get_file(0); }

  PlayerC m_player;
};

// The group announces two parameters but holds only its file parameter: the group fails and
// goes, the layer keeps what it read, and the document plays on.
TEST_F(UlkPlayerDocumentLoad, AGroupThatFailsAfterItsFileParameterLeavesNothingToPatch) {
  const Bytes bytes = document([](ChunkBuilder& b) {
    container(b, 1, [](ChunkBuilder& c) {
      group(c, 3, "Lights", 2, [](ChunkBuilder& p) { file_parameter(p, 0, "Map"); });
    });
  });
  ASSERT_EQ(load(bytes), IO_OK);
  ASSERT_NE(exposed(), nullptr);
  EXPECT_EQ(exposed()->GetGroupCount(), 0);
}

// The file parameter itself fails after its file chunk (a key list of nine channels): the
// group fails with it.
TEST_F(UlkPlayerDocumentLoad, AFileParameterThatFailsAfterItsFileChunkLeavesNothingToPatch) {
  const Bytes bytes = document([](ChunkBuilder& b) {
    container(b, 1, [](ChunkBuilder& c) {
      group(c, 3, "Lights", 1, [](ChunkBuilder& p) {
        parameter(p, 0, PARAM_TYPE_FILE, "Map", [](ChunkBuilder& f) {
          file_chunk(f, 0);
          f.begin(0x8002, 1).begin(0x1000, 1).u8(9).u8(3).u8(0).u8(0).end().end();
        });
      });
    });
  });
  ASSERT_EQ(load(bytes), IO_OK);
  ASSERT_NE(exposed(), nullptr);
  EXPECT_EQ(exposed()->GetGroupCount(), 0);
}

// A second group under the same id replaces the first, whose file parameter has recorded its
// reference by then; the second's own file parameter is filled in.
TEST_F(UlkPlayerDocumentLoad, AReplacedGroupLeavesNothingToPatchAndItsSuccessorIsPatched) {
  const Bytes bytes = document([](ChunkBuilder& b) {
    container(b, 2, [](ChunkBuilder& c) {
      group(c, 3, "First", 1, [](ChunkBuilder& p) { file_parameter(p, 0, "Map"); });
      group(c, 3, "Second", 2, [](ChunkBuilder& p) {
        parameter(p, 0, PARAM_TYPE_INT, "Count", [](ChunkBuilder&) {});
        file_parameter(p, 1, "Other map");
      });
    });
  });
  ASSERT_EQ(load(bytes), IO_OK);
  ASSERT_NE(exposed(), nullptr);
  ASSERT_EQ(exposed()->GetGroupCount(), 1);
  zel::ExposedParamGroup* kept = exposed()->FindGroup(3);
  ASSERT_NE(kept, nullptr);
  EXPECT_STREQ(kept->get_name(), "Second");
  ASSERT_EQ(kept->get_parameter_count(), 2);
  auto* map = dynamic_cast<FileParamC*>(kept->get_parameter(1));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->get_file_handle(0), folder());
}

// A second container chunk in one effect loads over the first: the first's groups go, the
// second's file parameter is filled in.
TEST_F(UlkPlayerDocumentLoad, ASecondContainerChunkLeavesNothingToPatchOfTheFirst) {
  const Bytes bytes = document([](ChunkBuilder& b) {
    container(b, 1, [](ChunkBuilder& c) {
      group(c, 3, "First", 1, [](ChunkBuilder& p) { file_parameter(p, 0, "Map"); });
    });
    container(b, 1, [](ChunkBuilder& c) {
      group(c, 8, "Second", 1, [](ChunkBuilder& p) { file_parameter(p, 0, "Other map"); });
    });
  });
  ASSERT_EQ(load(bytes), IO_OK);
  ASSERT_NE(exposed(), nullptr);
  ASSERT_EQ(exposed()->GetGroupCount(), 1);
  EXPECT_EQ(exposed()->FindGroup(3), nullptr);
  zel::ExposedParamGroup* kept = exposed()->FindGroup(8);
  ASSERT_NE(kept, nullptr);
  auto* map = dynamic_cast<FileParamC*>(kept->get_parameter(0));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->get_file_handle(0), folder());
}

}  // namespace
