/*
 * Checks that TextureState and LightState save their texture and light slots as object ids and
 * relink them on load, and that ids naming nothing or an object of the wrong class leave slots
 * empty. It also covers their text trees, name searches, detaching and controller updates. SaveOne
 * saves a fresh stream holding one top-level object, and As casts through Object::CastTo, giving
 * null for another class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/light_state.h"
#include "engine/scene/point_light.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "tests/foundation/stream_builder.h"
#include "tests/foundation/tree_dump.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::StreamBuilder;
using zel_test::TestController;

namespace {

bool Load(SceneStream& stream, const std::vector<uint8_t>& bytes) {
  return stream.LoadFromMemory(0, static_cast<int32_t>(bytes.size()), bytes.data());
}

std::vector<uint8_t> SaveOne(Object* object) {
  SceneStream stream;
  stream.AddTopLevel(object);
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(stream.SaveToMemory(bytes));
  return bytes;
}

template <class T>
T* As(Object* object) {
  return static_cast<T*>(Object::CastTo(object, T::TYPE));
}

}  // namespace

TEST(TextureState, RoundTripRelinksTheUnits) {
  Pointer<TextureState> state(new TextureState());
  Pointer<Texture> a(new Texture());
  a->SetName("a");
  Pointer<Texture> b(new Texture());
  b->SetName("b");
  state->Textures[0] = a.Get();
  state->Textures[2] = b.Get();
  state->Textures[3] = a.Get();  // one texture on two units is written once
  std::vector<uint8_t> first = SaveOne(state.Get());
  // The last term is the slot ids, four values of four bytes each, matching the four UInt32 ids in
  // the hand-built record below. The light state's eight slots give 32 in the same way.
  EXPECT_EQ(state->GetDiskSize(), 21 + 15 + 16);
  // The block is a fixed 13 bytes plus each object's disk size, with `a` counted once even though
  // two units hold it.
  EXPECT_EQ(first.size(),
            static_cast<size_t>(13 + state->GetDiskSize() + a->GetDiskSize() + b->GetDiskSize()));
  Pointer<Object> loaded;
  {
    SceneStream stream;
    ASSERT_TRUE(Load(stream, first));
    // The loaded state is held by a Pointer outside the stream's scope, so the checks below also
    // show that it outlives the stream.
    loaded = stream.GetTopLevel(0);
  }
  auto* copy = As<TextureState>(loaded.Get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->Textures[0], nullptr);
  EXPECT_STREQ(copy->Textures[0]->GetName(), "a");
  EXPECT_EQ(copy->Textures[1], nullptr);
  ASSERT_NE(copy->Textures[2], nullptr);
  EXPECT_STREQ(copy->Textures[2]->GetName(), "b");
  // Both units must point at one loaded object, not two copies.
  EXPECT_EQ(copy->Textures[3].Get(), copy->Textures[0].Get());
  // Saving the loaded copy must reproduce the first block byte for byte.
  EXPECT_EQ(SaveOne(copy), first);
}

TEST(LightState, RoundTripRelinksTheSlots) {
  Pointer<LightState> state(new LightState());
  Pointer<SpotLight> spot(new SpotLight());
  spot->SetName("spot");
  Pointer<PointLight> point(new PointLight());
  point->SetName("point");
  state->AttachLight(spot.Get());
  state->AttachLight(point.Get());
  std::vector<uint8_t> first = SaveOne(state.Get());
  // The two lights are expected in slots 0 and 1 in attach order, with the other six slots empty.
  EXPECT_EQ(state->GetDiskSize(), 21 + 13 + 32);
  EXPECT_EQ(first.size(), static_cast<size_t>(13 + state->GetDiskSize() + spot->GetDiskSize() +
                                              point->GetDiskSize()));
  Pointer<Object> loaded;
  {
    SceneStream stream;
    ASSERT_TRUE(Load(stream, first));
    loaded = stream.GetTopLevel(0);
  }
  auto* copy = As<LightState>(loaded.Get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(As<SpotLight>(copy->Lights[0].Get()), nullptr);
  ASSERT_NE(As<PointLight>(copy->Lights[1].Get()), nullptr);
  EXPECT_STREQ(copy->Lights[1]->GetName(), "point");
  for (int i = 2; i < 8; ++i) EXPECT_EQ(copy->Lights[i], nullptr);
  EXPECT_EQ(SaveOne(copy), first);
}

// Ids that name nothing, or an object of another class than the slot expects, leave the slot
// empty: a cull state stored in a light slot is never used as a light.
TEST(LightState, UnknownAndForeignIdsLeaveSlotsEmpty) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelLightState", 0x10, "", 0, 1, 0);
  // Among the light slot ids, 0x20 is the cull state below, 0x99 names no object, 0x10 is this
  // light state itself, and the rest are empty.
  b.UInt32(0x20).UInt32(0x99).UInt32(0x10).UInt32(0).UInt32(0).UInt32(0).UInt32(0).UInt32(0);
  b.ObjectPart("ZelCullState", 0x20, "", 0, 2, 0);
  b.Byte(1).Int32(0).Int32(1);
  SceneStream stream;
  ASSERT_TRUE(Load(stream, b.bytes));
  auto* state = As<LightState>(stream.GetTopLevel(0));
  ASSERT_NE(state, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(state->Lights[i], nullptr) << i;

  StreamBuilder t;
  t.TopLevel();
  t.ObjectPart("ZelTextureState", 0x10, "", 0, 1, 0);
  // The four texture units follow the same pattern: the cull state, an unknown id, the texture
  // state itself, and an empty unit.
  t.UInt32(0x20).UInt32(0x55).UInt32(0x10).UInt32(0);
  t.ObjectPart("ZelCullState", 0x20, "", 0, 2, 0);
  t.Byte(1).Int32(0).Int32(1);
  SceneStream texture_stream;
  ASSERT_TRUE(Load(texture_stream, t.bytes));
  auto* textures = As<TextureState>(texture_stream.GetTopLevel(0));
  ASSERT_NE(textures, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(textures->Textures[i], nullptr) << i;
}

TEST(TextureState, TextTreeNamesAndDetach) {
  Pointer<TextureState> state(new TextureState());
  state->SetName("ts");
  Pointer<Texture> a(new Texture());
  a->SetName("first");
  Pointer<Texture> b(new Texture());
  b->SetName("second");
  state->Textures[0] = a.Get();
  state->Textures[2] = b.Get();

  std::unique_ptr<TextTree> tree = state->BuildTextTree(true);
  EXPECT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelTextureState <ts>");
  // The first child is owned by the state, then one child follows per held texture in unit order;
  // the empty unit 1 adds none.
  ASSERT_EQ(tree->GetChildCount(), 3);
  EXPECT_EQ(tree->GetChild(0)->GetOwner(), state.Get());
  EXPECT_EQ(tree->GetChild(1)->GetOwner(), a.Get());
  EXPECT_EQ(tree->GetChild(2)->GetOwner(), b.Get());

  // Name searches cover the state and the textures it holds.
  EXPECT_EQ(state->FindByName("ts"), state.Get());
  EXPECT_EQ(state->FindByName("second"), b.Get());
  EXPECT_EQ(state->FindByName("none"), nullptr);
  std::vector<Object*> found;
  state->FindAllByName("first", found);
  EXPECT_EQ(found, std::vector<Object*>{a.Get()});

  // The out-of-range units 4 and -1 and the empty unit 1 all return null.
  EXPECT_EQ(state->DetachTexture(4), nullptr);
  EXPECT_EQ(state->DetachTexture(-1), nullptr);
  EXPECT_EQ(state->DetachTexture(1), nullptr);
  Pointer<Texture> taken = state->DetachTexture(2);
  EXPECT_EQ(taken.Get(), b.Get());
  EXPECT_EQ(state->Textures[2], nullptr);
  // The state no longer counts among the holders of `b`.
  EXPECT_EQ(b->GetReferenceCount(), 2);  // `b` and `taken`
}

TEST(LightState, TextTreeAndControllerPass) {
  Pointer<LightState> state(new LightState());
  Pointer<PointLight> light(new PointLight());
  state->Lights[3] = light.Get();
  std::unique_ptr<TextTree> tree = state->BuildTextTree(true);
  // Only the occupied slot 3 adds a child after the state's own.
  ASSERT_EQ(tree->GetChildCount(), 2);
  EXPECT_EQ(tree->GetChild(1)->GetOwner(), light.Get());

  // The state's own controllers run first, then the lights'.
  Pointer<TestController> own(new TestController());
  Pointer<TestController> of_light(new TestController());
  ASSERT_TRUE(state->SetControllers(own.Get()));
  ASSERT_TRUE(light->SetControllers(of_light.Get()));
  TestController::update_log.clear();
  // Each controller is logged once, and `own` receives the time 2.5 unchanged.
  state->UpdateControllers(2.5f);
  ASSERT_EQ(TestController::update_log.size(), 2u);
  EXPECT_EQ(TestController::update_log[0], own.Get());
  EXPECT_EQ(TestController::update_log[1], of_light.Get());
  EXPECT_EQ(own->times, std::vector<float>{2.5f});
}
