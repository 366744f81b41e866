// Every unit that includes an effect class's header registers the class before main: this file
// includes each one, so every effect key is in the factory map.

#include <gtest/gtest.h>

#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_spikes.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/effects/effect_tex_transformer.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;

// Checks one key end to end: the model effect's entry has both a stream loader and a default
// creator, and each path yields an object of that exact type.
TEST(EffectFactory, RegisteredClassesLoadByKeyAndHaveDefaultCreators) {
  // The lookup is by the exact type name string, so a null entry means nothing was registered
  // under this spelling.
  const FactoryEntry* entry = FactoryMap::Find("ZelEffectModel");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->CreateFromStream, nullptr);
  ASSERT_NE(entry->DefaultCreator, nullptr);

  Pointer<Object> created = entry->DefaultCreator();
  ASSERT_NE(created.Get(), nullptr);
  EXPECT_STREQ(created->GetTypeRecord().GetName(), "ZelEffectModel");
  // Passes only if the created object's type derives from the one keyed ZelEffectState, not just
  // if its own name matches.
  EXPECT_TRUE(Object::DerivesFromKey(created.Get(), "ZelEffectState"));

  zel_test::StreamBuilder b;
  b.TopLevel();
  // One top-level object of this key named "loaded", followed by an effect part; the numeric
  // arguments of ObjectPart and EffectPart are used as they stand.
  b.ObjectPart("ZelEffectModel", 1, "loaded", 0, 1, 0).EffectPart(0, 0);
  SceneStream stream;
  // Loading must succeed and yield exactly one top-level object before index 0 is read.
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  ASSERT_EQ(stream.GetTopLevelCount(), 1);
  Object* loaded = stream.GetTopLevel(0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_STREQ(loaded->GetTypeRecord().GetName(), "ZelEffectModel");
  // The name can only come from the bytes, so this shows the loaded object was read from the
  // stream rather than made by the default creator.
  EXPECT_STREQ(loaded->GetName(), "loaded");
}

// Every effect class has a creator under its key, and what it creates is an effect of that key.
TEST(EffectFactory, EveryEffectKeyCreatesItsEffect) {
  for (const char* key : {"ZelEffectModel", "ZelEffectBillboard", "ZelEffectStream",
                          "ZelEffectSpikes", "ZelEffectMetaballs", "ZelEffectTexDisplacement",
                          "ZelEffectTexTransformer", "ZelEffectBillboardWithTrail",
                          "ZelEffectTCBCurveField", "ZelEffectTCBCurveMorph"}) {
    // Tags any failure with the key; an ASSERT failing inside the loop ends the whole test at that
    // key, so the later keys go unchecked.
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
