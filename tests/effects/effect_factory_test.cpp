// The executable reaches the effect classes only through RegisterEffectClasses: this program
// includes no effect class header, so every key it finds was linked in by that call.

#include <gtest/gtest.h>

#include "engine/effects/register_effect_classes.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;

TEST(EffectFactory, RegisteredClassesLoadByKeyAndHaveDefaultCreators) {
  RegisterEffectClasses();
  const FactoryEntry* entry = FactoryMap::Find("ZelEffectModel");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->CreateFromStream, nullptr);
  ASSERT_NE(entry->DefaultCreator, nullptr);

  Pointer<Object> created = entry->DefaultCreator();
  ASSERT_NE(created.Get(), nullptr);
  EXPECT_STREQ(created->GetTypeRecord().GetName(), "ZelEffectModel");
  EXPECT_TRUE(Object::DerivesFromKey(created.Get(), "ZelEffectState"));

  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectModel", 1, "loaded", 0, 1, 0).EffectPart(0, 0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  ASSERT_EQ(stream.GetTopLevelCount(), 1);
  Object* loaded = stream.GetTopLevel(0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetTypeRecord().GetName(), "ZelEffectModel");
  EXPECT_STREQ(loaded->GetName(), "loaded");
}

// Every effect class has a creator under its key, and what it creates is an effect of that key.
TEST(EffectFactory, EveryEffectKeyCreatesItsEffect) {
  RegisterEffectClasses();
  for (const char* key : {"ZelEffectModel", "ZelEffectBillboard", "ZelEffectStream",
                          "ZelEffectSpikes", "ZelEffectMetaballs", "ZelEffectTexDisplacement",
                          "ZelEffectTexTransformer", "ZelEffectBillboardWithTrail",
                          "ZelEffectTCBCurveField", "ZelEffectTCBCurveMorph"}) {
    SCOPED_TRACE(key);
    const FactoryEntry* entry = FactoryMap::Find(key);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->DefaultCreator, nullptr);
    Pointer<Object> created = entry->DefaultCreator();
    ASSERT_NE(created.Get(), nullptr);
    EXPECT_STREQ(created->GetTypeRecord().GetName(), key);
    EXPECT_TRUE(Object::DerivesFromKey(created.Get(), "ZelEffectState"));
  }
}
