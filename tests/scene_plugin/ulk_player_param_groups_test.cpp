/*
 * Tests the player effect's two parameter groups: their parameter tables and defaults, the chunks
 * they save, how loading treats unknown or broken chunks, the undo copy, and the attributes
 * group's reaction to a change of its Scene parameter. expect_rows checks a group against a
 * four-row table. inner_chunk_ids walks the raw saved bytes to list chunk ids in order. The
 * SceneChange fixture loads two scene importers into one file list, one with three cameras and one
 * empty, and ties the attributes group to its own exposed-parameter container before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/exposed_param_container.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/node.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/param.h"
#include "runtime/vector2_param.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using ulk_fixture::Bytes;
using ulk_fixture::ChunkBuilder;

// One expected parameter: its name, type, style and whether PARAM_ANIMATABLE is set.
struct ParamRow {
  const char* name;
  int type;
  int style;
  bool animatable;
};

// Row i must describe the parameter with id i, owned by the group. Ids 4 and -1 must give null, so
// the group holds exactly four parameters.
void expect_rows(ParamGroupC& group, const ParamRow (&rows)[4]) {
  EXPECT_EQ(group.get_parameter_count(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    ParamC* param = group.get_parameter(i);
    ASSERT_NE(param, nullptr);
    EXPECT_STREQ(param->get_name(), rows[i].name);
    EXPECT_EQ(param->get_type(), rows[i].type);
    EXPECT_EQ(param->get_id(), i);
    EXPECT_EQ(param->get_style(), rows[i].style);
    EXPECT_EQ((param->get_flags() & PARAM_ANIMATABLE) != 0, rows[i].animatable);
    EXPECT_EQ(param->get_owner(), &group);
  }
  EXPECT_EQ(group.get_parameter(4), nullptr);
  EXPECT_EQ(group.get_parameter(-1), nullptr);
}

// The ids of the chunks directly inside the document's first chunk.
std::vector<uint32_t> inner_chunk_ids(const Bytes& document) {
  // Chunk headers are 12 bytes with the size at offset 8, and a size counts its own header. The
  // outer chunk at offset 14 therefore ends at 14 plus its size, and each step jumps by the inner
  // chunk's size; an outer size of 52 ends the walk at 66.
  std::vector<uint32_t> ids;
  // Magic, then the outer chunk's 12-byte header.
  size_t at = 14 + 12;
  // Reads a little-endian 32-bit value at the offset.
  auto u32 = [&document](size_t offset) {
    return static_cast<uint32_t>(document[offset]) | document[offset + 1] << 8 |
           document[offset + 2] << 16 | static_cast<uint32_t>(document[offset + 3]) << 24;
  };
  const size_t end = 14 + u32(14 + 8);
  // Stops once fewer than 12 bytes, less than a whole header, remain before the outer chunk's end.
  while (at + 12 <= end) {
    ids.push_back(u32(at));
    at += u32(at + 8);
  }
  return ids;
}

TEST(PlayerTransformGroup, HoldsItsFourParametersWithTheirDefaults) {
  PlayerTransformGroup group;
  EXPECT_STREQ(group.get_name(), "Transform");
  expect_rows(group, {{"Position", PARAM_TYPE_VECTOR2, 0x81, true},
                      {"Scale", PARAM_TYPE_VECTOR2, 0x21, true},
                      {"Time Shift", PARAM_TYPE_FLOAT, 1, true},
                      {"Time Scale", PARAM_TYPE_FLOAT, 1, true}});
  EXPECT_EQ(group.GetPosition(0).x, 0.0f);
  EXPECT_EQ(group.GetScale(0).x, 1.0f);
  EXPECT_EQ(group.GetScale(0).y, 1.0f);
  EXPECT_EQ(group.GetTimeShift(0), 0.0f);
  EXPECT_EQ(group.GetTimeScale(0), 1.0f);
  // Equal bounds: not clamped.
  static_cast<FloatParamC*>(group.get_parameter(3))->set_val(0, -7.5f);
  EXPECT_EQ(group.GetTimeScale(0), -7.5f);
}

TEST(PlayerAttributesGroup, HoldsItsFourParametersWithTheirDefaults) {
  PlayerAttributesGroup group;
  EXPECT_STREQ(group.get_name(), "Attributes");
  expect_rows(group, {{"Size", PARAM_TYPE_VECTOR2, 1, true},
                      {"Camera", PARAM_TYPE_INT, 2, true},
                      {"Scene", PARAM_TYPE_FILE, 8, false},
                      {"Override State", PARAM_TYPE_INT, 2, true}});
  EXPECT_EQ(group.GetSize(0).x, 320.0f);
  EXPECT_EQ(group.GetSize(0).y, 200.0f);
  EXPECT_EQ(group.GetCamera(0), 0);
  EXPECT_EQ(group.GetOverrideState(0), 0);
  EXPECT_EQ(group.GetSceneImporter(0), nullptr);
  float min = 0, max = 0;
  // Before any scene is chosen, the camera ranges from 0 to 65536.
  ASSERT_TRUE(group.get_parameter(1)->get_min_max(&min, &max));
  EXPECT_EQ(min, 0.0f);
  EXPECT_EQ(max, 65536.0f);
  auto* override_state = static_cast<IntParamC*>(group.get_parameter(3));
  ASSERT_EQ(override_state->get_label_count(), 2);
  EXPECT_STREQ(override_state->get_label_name(0), "No");
  EXPECT_STREQ(override_state->get_label_name(1), "Yes");
  auto* scene = static_cast<FileParamC*>(group.get_parameter(2));
  // The Scene parameter accepts only files of this superclass and the scene importer's class.
  EXPECT_EQ(scene->get_super_class_filter(), SuperClassIdC(0x2000000));
  EXPECT_EQ(scene->get_class_filter(), ClassIdC(0x66600009, 0x10));
}

TEST(PlayerParamGroups, SaveInTheirChunkOrderAndLoadBack) {
  PlayerTransformGroup transform;
  static_cast<Vector2ParamC*>(transform.get_parameter(0))->set_val(0, Vector2C(12, -3));
  static_cast<FloatParamC*>(transform.get_parameter(2))->set_val(0, 1.5f);
  static_cast<FloatParamC*>(transform.get_parameter(3))->set_val(0, 2.0f);
  const Bytes saved_transform = ulk_fixture::save_object(transform);
  // The transform group saves chunks 0x1000 through 0x5000 in order, and saving the loaded copy
  // must reproduce the bytes exactly.
  EXPECT_EQ(inner_chunk_ids(saved_transform),
            (std::vector<uint32_t>{0x1000, 0x2000, 0x3000, 0x4000, 0x5000}));
  PlayerTransformGroup transform_back;
  // A group reports IO_END once its chunks are read, whereas the effect and the importer report
  // IO_OK.
  EXPECT_EQ(ulk_fixture::load_object(saved_transform, transform_back), IO_END);
  EXPECT_EQ(transform_back.GetPosition(0).x, 12.0f);
  EXPECT_EQ(transform_back.GetPosition(0).y, -3.0f);
  EXPECT_EQ(transform_back.GetTimeShift(0), 1.5f);
  EXPECT_EQ(transform_back.GetTimeScale(0), 2.0f);
  EXPECT_EQ(ulk_fixture::save_object(transform_back), saved_transform);

  PlayerAttributesGroup attributes;
  static_cast<Vector2ParamC*>(attributes.get_parameter(0))->set_val(0, Vector2C(640, 480));
  static_cast<IntParamC*>(attributes.get_parameter(1))->set_val(0, 2);
  static_cast<IntParamC*>(attributes.get_parameter(3))->set_val(0, 1);
  const Bytes saved_attributes = ulk_fixture::save_object(attributes);
  // The attributes group writes no 0x3000 chunk and puts 0x7000 before 0x5000.
  EXPECT_EQ(inner_chunk_ids(saved_attributes),
            (std::vector<uint32_t>{0x1000, 0x2000, 0x4000, 0x7000, 0x5000}));
  PlayerAttributesGroup attributes_back;
  EXPECT_EQ(ulk_fixture::load_object(saved_attributes, attributes_back), IO_END);
  EXPECT_EQ(attributes_back.GetSize(0).x, 640.0f);
  EXPECT_EQ(attributes_back.GetCamera(0), 2);
  EXPECT_EQ(attributes_back.GetOverrideState(0), 1);
  EXPECT_EQ(ulk_fixture::save_object(attributes_back), saved_attributes);
}

TEST(PlayerParamGroups, LoadPassesOverOtherChunksAndStopsAtAnError) {
  // "Time Scale" under another version, and a chunk id the group does not know.
  ChunkBuilder b;
  b.begin(0x5000, 2).u32(0xFFFFFFFF).end();
  b.begin(0x9000, 1).u32(1).end();
  PlayerTransformGroup target;
  EXPECT_EQ(ulk_fixture::load_object(b.object_document(), target), IO_END);
  // Both chunks are skipped, so Time Scale keeps its default of 1.
  EXPECT_EQ(target.GetTimeScale(0), 1.0f);

  // A parameter chunk that breaks off inside the parameter's data.
  ChunkBuilder broken;
  broken.begin(0x5000, 1).u32(1).end();
  // The result must be neither success nor the normal end.
  EXPECT_NE(ulk_fixture::load_object(broken.object_document(), target), IO_OK);
  EXPECT_NE(ulk_fixture::load_object(broken.object_document(), target), IO_END);
}

TEST(PlayerParamGroups, UndoCopySharesTheParametersOfItsSource) {
  PlayerAttributesGroup group;
  // The undo copy holds the very same four parameter objects, not copies of them.
  EditableC* copy = group.clone_for_undo();
  auto* undo = static_cast<PlayerAttributesGroup*>(copy);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(undo->get_parameter(i), group.get_parameter(i));
  // Releasing the copy releases none of them.
  copy->release();
  EXPECT_STREQ(group.get_parameter(0)->get_name(), "Size");
}

// A file list with two importers holding scenes: three cameras and none.
class SceneChange : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both importers join one list; the first holds three cameras, the second an empty node.
    m_with_cameras = m_files.add_file(load_scene(ulk_fixture::three_camera_scene()), 0);
    m_without = m_files.add_file(load_scene(new zel::Node()), 0);
    // Scene changes rebuild this container, which the tests then inspect.
    m_group.SetExposedParams(&m_exposed);
  }

  // Loads a graph through the importer's chunks as a document stores them, failing the test unless
  // the load returns IO_OK.
  static UlkSceneImporter* load_scene(zel::Node* root) {
    zel::Pointer<zel::Node> held = root;
    const Bytes body = ulk_fixture::scene_body(root);
    ChunkBuilder b;
    const int32_t timing[4] = {25, 0, 0, 100};
    ulk_fixture::importer_chunks(b, "s.ulk", timing, static_cast<int32_t>(body.size()), body);
    auto* importer = new UlkSceneImporter();
    EXPECT_EQ(ulk_fixture::load_object(b.object_document(), *importer), IO_OK);
    return importer;
  }

  FileParamC* scene() { return static_cast<FileParamC*>(m_group.get_parameter(2)); }
  IntParamC* camera() { return static_cast<IntParamC*>(m_group.get_parameter(1)); }

  // Each label as its value and name, e.g. "0 Cam A".
  std::vector<std::string> labels() {
    std::vector<std::string> out;
    for (int i = 0; i < camera()->get_label_count(); ++i) {
      out.push_back(std::to_string(camera()->get_label_value(i)) + " " +
                    camera()->get_label_name(i));
    }
    return out;
  }

  float camera_max() {
    float min = 0, max = 0;
    camera()->get_min_max(&min, &max);
    return max;
  }

  FileListC m_files;
  FileHandleC* m_with_cameras = nullptr;
  FileHandleC* m_without = nullptr;
  zel::ExposedParamContainer m_exposed;
  PlayerAttributesGroup m_group;
};

TEST_F(SceneChange, NewSceneGivesCameraLabelsAndRebuildsTheExposedParameters) {
  // The change must remove this stale group.
  m_exposed.FindOrAddGroup(5, "stale");
  scene()->set_file(0, m_with_cameras);
  EXPECT_EQ(m_group.GetSceneImporter(0), m_with_cameras->get_importable());
  EXPECT_EQ(m_group.GetCurrentImporter(), m_with_cameras->get_importable());
  EXPECT_EQ(labels(), (std::vector<std::string>{"0 Cam A", "1 Cam B", "2 Cam C"}));
  // One past the last camera stays selectable.
  EXPECT_EQ(camera_max(), 3.0f);
  EXPECT_EQ(m_exposed.GetGroupCount(), 0);
  // notify_parent answers 1 for the Scene parameter's id 2 and 0 for the camera's id 1.
  EXPECT_EQ(m_group.notify_parent(2, 0), 1);
  EXPECT_EQ(m_group.notify_parent(1, 0), 0);
}

TEST_F(SceneChange, SameSceneAgainChangesNothing) {
  // A repeat notification for the same importer leaves both the added group and the cleared labels
  // alone.
  scene()->set_file(0, m_with_cameras);
  m_exposed.FindOrAddGroup(5, "kept");
  camera()->clear_labels();
  EXPECT_EQ(m_group.notify_parent(2, 0), 1);
  EXPECT_EQ(m_exposed.GetGroupCount(), 1);
  EXPECT_EQ(camera()->get_label_count(), 0);
}

TEST_F(SceneChange, FirstChangeAfterADocumentLoadKeepsTheStoredExposedParameters) {
  m_exposed.FindOrAddGroup(5, "from the document");
  // The next scene change keeps the container read from the document and clears the pending flag,
  // though labels are still built.
  m_group.MarkDocumentLoad();
  scene()->set_file(0, m_with_cameras);
  EXPECT_FALSE(m_group.IsDocumentLoadPending());
  EXPECT_EQ(m_exposed.GetGroupCount(), 1);
  EXPECT_EQ(labels().size(), 3u);
  // A later change rebuilds them.
  scene()->set_file(0, m_without);
  EXPECT_EQ(m_exposed.GetGroupCount(), 0);
  EXPECT_EQ(labels().size(), 0u);
  // With no cameras there are no labels, and the maximum is 0: one past the last of none.
  EXPECT_EQ(camera_max(), 0.0f);
}

TEST_F(SceneChange, NoSceneEmptiesTheExposedParametersAndKeepsTheLabels) {
  scene()->set_file(0, m_with_cameras);
  m_exposed.FindOrAddGroup(5, "x");
  // Clearing the scene empties the container and drops the current importer, but keeps the last
  // scene's camera labels.
  scene()->set_file(0, nullptr);
  EXPECT_EQ(m_group.GetCurrentImporter(), nullptr);
  EXPECT_EQ(m_exposed.GetGroupCount(), 0);
  EXPECT_EQ(labels().size(), 3u);
}

}  // namespace
