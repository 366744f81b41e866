// The scene player effect as a stored object: its descriptor, its chunks and what a load makes
// visible.

#include <gtest/gtest.h>

#include "engine/foundation/exposed_param_container.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_desc.h"
#include "runtime/int_param.h"
#include "runtime/vector2_param.h"
#include "runtime/vrk_class_ids.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace {

using ulk_fixture::Bytes;
using ulk_fixture::ChunkBuilder;

TEST(UlkPlayerDesc, DescribesTheEffect) {
  PluginClass::ClassDescC* desc = UlkPlayerDesc();
  EXPECT_EQ(desc->get_class_type(), CLASS_TYPE_EFFECT);
  EXPECT_EQ(desc->get_class_id(), CLASS_ULK_PLAYER_EFFECT);
  EXPECT_EQ(desc->get_class_id(), ClassIdC(0x6660000A, 0x10));
  EXPECT_EQ(desc->get_super_class_id(), SUPERCLASS_EFFECT);
  EXPECT_STREQ(desc->get_name(), "VRK ULK Player");
  EXPECT_STREQ(desc->get_long_name(), "VRK ULK Player Effect");
  EXPECT_EQ(desc->get_extension_count(), 0);
  ASSERT_EQ(desc->get_required_interface_count(), 1);
  EXPECT_EQ(*desc->get_required_interface(0), CLASS_OPENGL_DEVICE);
  CoreObjectC* created = desc->create();
  auto* effect = dynamic_cast<UlkPlayerEffect*>(created);
  ASSERT_NE(effect, nullptr);
  EXPECT_STREQ(effect->get_class_name(), "VRK ULK Player");
  effect->release();
}

// Before a load or a frame only the two fixed groups are offered.
TEST(UlkPlayerEffect, ANewEffectOffersOnlyItsTwoGroups) {
  UlkPlayerEffect effect;
  effect.GetExposedParams()->FindOrAddGroup(7, "Lights");
  EXPECT_EQ(effect.get_param_group_count(), 2);
  EXPECT_NE(effect.get_param_group(0), nullptr);
  EXPECT_NE(effect.get_param_group(1), nullptr);
  EXPECT_EQ(effect.get_param_group(2), nullptr);
  EXPECT_EQ(effect.get_default_param(1), effect.get_param_group(0)->get_parameter(0));
  EXPECT_EQ(effect.get_default_param(3), effect.get_param_group(0)->get_parameter(1));
  EXPECT_EQ(effect.get_default_param(2), nullptr);
}

TEST(UlkPlayerEffect, SaveAndLoadKeepTheParametersAndTheExposedGroups) {
  UlkPlayerEffect saved;
  static_cast<Vector2ParamC*>(saved.get_param_group(0)->get_parameter(
                                  PlayerTransformGroup::PARAM_POSITION))
      ->set_val(0, Vector2C(12, -3));
  static_cast<IntParamC*>(saved.get_param_group(1)->get_parameter(
                              PlayerAttributesGroup::PARAM_CAMERA))
      ->set_val(0, 2);
  saved.GetExposedParams()->FindOrAddGroup(7, "Lights");
  const Bytes document = ulk_fixture::save_object(saved);

  UlkPlayerEffect loaded;
  ASSERT_EQ(ulk_fixture::load_object(document, loaded), IO_OK);
  auto* transform = static_cast<PlayerTransformGroup*>(loaded.get_param_group(0));
  auto* attributes = static_cast<PlayerAttributesGroup*>(loaded.get_param_group(1));
  EXPECT_FLOAT_EQ(transform->GetPosition(0).x, 12.0f);
  EXPECT_FLOAT_EQ(transform->GetPosition(0).y, -3.0f);
  EXPECT_EQ(attributes->GetCamera(0), 2);
  // The container read from the document is offered at once (asking for the count would
  // first look for the scene, which this effect lacks, and empty it).
  EXPECT_TRUE(loaded.AreExposedGroupsVisible());
  EXPECT_EQ(loaded.GetExposedParams()->GetGroupCount(), 1);
  EXPECT_NE(loaded.get_param_group(2), nullptr);
  EXPECT_EQ(loaded.get_param_group(3), nullptr);
}

// A container chunk that does not load fails the effect with the read error.
TEST(UlkPlayerEffect, ABrokenContainerChunkIsAReadError) {
  ChunkBuilder b;
  b.begin(0x1500, 1).i32(77).end();
  b.begin(0x4000, 1).u32(0xFFFFFFFF).u32(1).u32(4).end();
  UlkPlayerEffect effect;
  EXPECT_EQ(ulk_fixture::load_object(b.object_document(), effect), IO_READ_ERROR);
  EXPECT_EQ(IO_READ_ERROR, 5);
}

// Chunks of another version and unknown chunks are skipped.
TEST(UlkPlayerEffect, UnknownChunksAndVersionsAreSkipped) {
  ChunkBuilder b;
  b.begin(0x1500, 2).i32(77).end();
  b.begin(0x9999, 1).i32(1).end();
  b.begin(0x1500, 1).i32(42).end();
  UlkPlayerEffect effect;
  ASSERT_EQ(ulk_fixture::load_object(b.object_document(), effect), IO_OK);
  EXPECT_EQ(effect.GetLastFrameTime(), 42);
}

}  // namespace
