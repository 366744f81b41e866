/*
 * Checks the vector, colour and compound controllers against a host. Make builds a host-linked
 * controller on a target field with a parameter ID, an interpolation type and raw keys.
 * BindHostParameters then creates a runtime parameter in m_container, found by controller ID and
 * parameter ID, and Update(seconds) writes the interpolated value back into the field that
 * VectorTarget registered under that key. Compound controllers run one float controller per axis
 * into a single vector field. The stream tests save and reload controllers through the scene test
 * utilities and compare them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/color_rgb_vant_controller.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/int_vant_controller.h"
#include "engine/animation/ivector3_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/animation/vector2_vant_controller.h"
#include "engine/animation/vector3_vant_controller.h"
#include "engine/foundation/color_rgb.h"
#include "engine/foundation/exposed_param_group.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "runtime/color_param.h"
#include "runtime/float_key.h"
#include "runtime/key_controller.h"
#include "runtime/vector3_param.h"
#include "tests/animation/animation_host.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::AnimationHost;

// Fields of several widths under keys 1 to 4.
class VectorTarget : public Object {
 public:
  // AddKeyedValue makes each field reachable by the key that a controller's parameter ID names.
  VectorTarget() {
    SetName("Box01");
    AddKeyedValue(1, &Position);
    AddKeyedValue(2, &Narrow);
    AddKeyedValue(3, &Color);
    AddKeyedValue(4, &Flat);
  }
  Vector3f Position;
  // A sentinel value, so any write into this one-byte field would show.
  uint8_t Narrow = 0xAB;
  ColorRGB Color;
  Vector2f Flat;
};

// Keys of (time, channel values).
std::unique_ptr<RawKeyList> VectorKeys(std::initializer_list<std::pair<float, RawKey>> keys) {
  // The keys keep the order given, and each copy's Time is overwritten with the paired time.
  auto list = std::make_unique<RawKeyList>();
  for (const auto& [time, key] : keys) {
    RawKey& added = list->Add();
    added = key;
    added.Time = time;
  }
  return list;
}

// Only the four channel values are set; every other field of the key keeps its default.
RawKey Value(float a, float b, float c = 0.0f, float d = 0.0f) {
  RawKey key;
  key.Values = {a, b, c, d};
  return key;
}

class VectorControllerTest : public AnimationHost {
 protected:
  template <class C>
  Pointer<C> Make(Object* target, int32_t param_id, int32_t type,
                  std::unique_ptr<RawKeyList> keys) {
    Pointer<C> controller = new C();
    controller->SetHostLinked(true);
    controller->SetObject(target);
    controller->SetParamId(param_id);
    controller->SetType(type);
    controller->SetRawKeys(std::move(keys));
    return controller;
  }

  Pointer<VectorTarget> m_target = new VectorTarget();
};

// Linear keys from (0, 0, 0) at 0 s to (2, 4, -6) at 1 s give (1, 2, -3) at 0.5 s, replacing the
// field's (4, 5, 6).
TEST_F(VectorControllerTest, Vector3ControllerStartsAtTheFieldAndWritesThreeFloats) {
  m_target->Position = Vector3f(4, 5, 6);
  auto controller =
      Make<Vector3VantController>(m_target.Get(), 1, VantController::LINEAR,
                                  VectorKeys({{0.0f, Value(0, 0, 0)}, {1.0f, Value(2, 4, -6)}}));
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  auto* param = static_cast<Vector3ParamC*>(m_container.FindParameter(controller->GetID(), 1));
  ASSERT_NE(param, nullptr);
  ASSERT_NE(param->get_controller(), nullptr);
  // Both raw keys reach the runtime key controller.
  EXPECT_EQ(param->get_controller()->get_key_count(), 2);
  controller->Update(0.5f);
  EXPECT_FLOAT_EQ(m_target->Position.X, 1.0f);
  EXPECT_FLOAT_EQ(m_target->Position.Y, 2.0f);
  EXPECT_FLOAT_EQ(m_target->Position.Z, -3.0f);
  // Without keys on the time grid the parameter keeps the field's value.
  m_target->Position = Vector3f(4, 5, 6);
  // 0.01 s is 2.56 ticks, off the 32-tick grid, so the keys are not converted and the parameter's
  // value at index 0 stays the field's.
  auto off_grid = Make<Vector3VantController>(m_target.Get(), 1, VantController::LINEAR,
                                              VectorKeys({{0.01f, Value(9, 9, 9)}}));
  ASSERT_EQ(off_grid->BindHostParameters(&m_context), 0);
  auto* held = static_cast<Vector3ParamC*>(m_container.FindParameter(off_grid->GetID(), 1));
  ASSERT_NE(held, nullptr);
  Vector3C start;
  held->get_val(0, start);
  EXPECT_EQ(start, Vector3C(4, 5, 6));
}

// Each controller targets a field narrower than the value it writes: three, two or colour floats
// into the single byte, and three floats into the two-float field.
TEST_F(VectorControllerTest, VectorControllersWriteNothingIntoAFieldTooNarrow) {
  auto three = Make<Vector3VantController>(m_target.Get(), 2, VantController::LINEAR,
                                           VectorKeys({{0.0f, Value(1, 2, 3)}}));
  auto two = Make<Vector2VantController>(m_target.Get(), 2, VantController::BEZIER,
                                         VectorKeys({{0.0f, Value(1, 2)}}));
  auto colour = Make<ColorRGBVantController>(m_target.Get(), 2, VantController::LINEAR,
                                             VectorKeys({{0.0f, Value(1, 1, 1, 1)}}));
  // The colour field holds three floats; a vector of two fits, the position does not.
  auto into_flat = Make<Vector3VantController>(m_target.Get(), 4, VantController::LINEAR,
                                               VectorKeys({{0.0f, Value(1, 2, 3)}}));
  for (VantController* c :
       std::initializer_list<VantController*>{three.Get(), two.Get(), colour.Get(), into_flat.Get()}) {
    ASSERT_EQ(c->BindHostParameters(&m_context), 0);
    c->Update(0.0f);
  }
  // All three fields keep the values they held before the updates.
  EXPECT_EQ(m_target->Narrow, 0xAB);
  EXPECT_EQ(m_target->Flat, Vector2f(0, 0));
  EXPECT_EQ(m_target->Color, ColorRGB(0, 0, 0));
}

// The raw keys carry alpha 0.2, yet every runtime key must hold 1.
TEST_F(VectorControllerTest, ColourKeysHaveAlphaOneAndWrittenChannelsAreClamped) {
  auto colour = Make<ColorRGBVantController>(
      m_target.Get(), 3, VantController::LINEAR,
      VectorKeys({{0.0f, Value(0.1f, 0.2f, 0.3f, 0.2f)}, {1.0f, Value(0.5f, 0.5f, 0.5f, 0.2f)}}));
  ASSERT_EQ(colour->BindHostParameters(&m_context), 0);
  auto* param = static_cast<ColorParamC*>(m_container.FindParameter(colour->GetID(), 3));
  ASSERT_NE(param, nullptr);
  KeyControllerC* keys = param->get_controller();
  ASSERT_NE(keys, nullptr);
  for (int32_t i = 0; i < keys->get_key_count(); ++i) {
    EXPECT_EQ(FloatKeyC::cast(keys->get_key(i))->values()[3], 1.0f) << i;
  }
  // A parameter edited outside [0, 1].
  param->set_controller(nullptr);
  param->set_val(0, ColorC(1.3f, -0.1f, 0.5f, 1.0f));
  colour->Update(0.0f);
  EXPECT_EQ(m_target->Color, ColorRGB(1.0f, 0.0f, 0.5f));

  // Bezier tangents that overshoot: the curve leaves [0, 1] between the keys.
  RawKey high = Value(1.0f, 0.0f, 0.5f, 0.2f);
  for (int32_t c = 0; c < 4; ++c) {
    // Both keys hold the same value, so only the tangents shape the curve: value offset 1 on every
    // channel but green, which gets -1.
    high.OutTangents[c] = {0, 1.0f / 3, c == 1 ? -1.0f : 1.0f};
    high.InTangents[c] = {0, 1.0f / 3, c == 1 ? -1.0f : 1.0f};
  }
  auto curved = Make<ColorRGBVantController>(m_target.Get(), 3, VantController::BEZIER,
                                             VectorKeys({{0.0f, high}, {1.0f, high}}));
  ASSERT_EQ(curved->BindHostParameters(&m_context), 0);
  // Halfway, red is held at 1 and green at 0, and blue rises above its key value of 0.5 but no
  // further than 1.
  curved->Update(0.5f);
  EXPECT_EQ(m_target->Color.R, 1.0f);
  EXPECT_EQ(m_target->Color.G, 0.0f);
  EXPECT_GT(m_target->Color.B, 0.5f);
  EXPECT_LE(m_target->Color.B, 1.0f);
}

// MakeCompound builds a compound on the position field (key 1). Each present axis gets a float
// component whose object is the compound and whose parameter ID is KEY_X plus the axis, with
// linear keys from 0 to 10 times (axis + 1) over one second. The components are bound to the host;
// the compound is not.
class CompoundControllerTest : public VectorControllerTest {
 protected:
  // A compound on the position with float components for the axes given; a missing one null.
  Pointer<IVector3VantController> MakeCompound(bool x, bool y, bool z) {
    Pointer<IVector3VantController> compound = new IVector3VantController();
    compound->SetName("Arm");
    compound->SetHostLinked(true);
    compound->SetObject(m_target.Get());
    compound->SetParamId(1);
    std::vector<Object*> references(3, nullptr);
    const bool present[3] = {x, y, z};
    for (int32_t axis = 0; axis < 3; ++axis) {
      if (!present[axis]) continue;
      const float end = 10.0f * static_cast<float>(axis + 1);
      m_components[axis] = Make<FloatVantController>(
          compound.Get(), CompoundVantController::KEY_X + axis, VantController::LINEAR,
          VectorKeys({{0.0f, Value(0, 0)}, {1.0f, Value(end, 0)}}));
      EXPECT_EQ(m_components[axis]->BindHostParameters(&m_context), 0);
      references[static_cast<size_t>(axis)] = m_components[axis].Get();
    }
    // A missing axis keeps a null reference.
    compound->SetReferences(references);
    return compound;
  }

  // Holding the components keeps them alive for as long as the test runs.
  Pointer<FloatVantController> m_components[3];
};

TEST_F(CompoundControllerTest, ComponentsAnimateTheirAxesAndAMissingOneKeepsItsValue) {
  auto compound = MakeCompound(true, false, true);
  compound->SetY(7.0f);
  // At 0.5 s, X reaches 5 and Z 15, while Y has no component and keeps the 7 set on the compound;
  // the test expects Update to answer false.
  EXPECT_FALSE(compound->Update(0.5f));
  EXPECT_EQ(m_target->Position, Vector3f(5.0f, 7.0f, 15.0f));
  // The components bound under the node the compound drives.
  ASSERT_EQ(m_container.GetGroupCount(), 1);
  EXPECT_STREQ(m_container.GetGroup(0)->get_name(), "Box01");
  EXPECT_EQ(compound->GetComponentRawKeys(CompoundVantController::Y), nullptr);
  EXPECT_EQ(compound->GetComponentType(CompoundVantController::Y), 0);
  ASSERT_NE(compound->GetComponentRawKeys(CompoundVantController::Z), nullptr);
  // The range comes from the components' keys: 0 to 1 s.
  compound->ComputeTimeRange();
  EXPECT_EQ(compound->GetMinTime(), 0.0f);
  EXPECT_EQ(compound->GetMaxTime(), 1.0f);
}

// The compound itself and an int controller are given as the X and Y references; neither is run,
// so X and Y keep the values set on the compound and only Z animates, to 30 at 1 s.
TEST_F(CompoundControllerTest, OnlyFloatControllersAreRunAsComponents) {
  auto compound = MakeCompound(true, true, true);
  Pointer<IntVantController> other = new IntVantController();
  other->SetHostLinked(true);
  other->SetObject(compound.Get());
  other->SetParamId(CompoundVantController::KEY_Y);
  // A stream may name any object, the compound itself included.
  compound->SetReferences({compound.Get(), other.Get(), m_components[2].Get()});
  compound->SetX(1.0f);
  compound->SetY(2.0f);
  compound->Update(1.0f);
  EXPECT_EQ(m_target->Position, Vector3f(1.0f, 2.0f, 30.0f));
  EXPECT_EQ(compound->GetComponent(CompoundVantController::X), nullptr);
  EXPECT_EQ(compound->GetComponent(CompoundVantController::Y), nullptr);
}

// An unnamed compound uses "?" in place of its name, and an axis index past Z gives an empty
// string.
TEST(CompoundNames, ComponentNamesCarryTheAxis) {
  Pointer<IVector3VantController> compound = new IVector3VantController();
  EXPECT_EQ(compound->GetComponentName(1), "? X");
  compound->SetName("Arm");
  EXPECT_EQ(compound->GetComponentName(0), "Arm X");
  EXPECT_EQ(compound->GetComponentName(1), "Arm Y");
  EXPECT_EQ(compound->GetComponentName(2), "Arm Z");
  EXPECT_EQ(compound->GetComponentName(3), "");
}

// Records of every interpolation type with distinct values in every field they store.
std::unique_ptr<RawKeyList> ShapedVectorKeys(int32_t count) {
  auto list = std::make_unique<RawKeyList>();
  for (int32_t i = 0; i < count; ++i) {
    RawKey& key = list->Add();
    key.Time = 0.125f * static_cast<float>(i);
    key.ValueReserved = 0xC0FFEE;
    key.Values = {1.0f + i, 2.0f, 3.0f, 0.25f};
    key.EaseOut = 0.5f;
    key.Continuity = -1.0f;
    key.Flags = 0x2;
    for (int32_t c = 0; c < 4; ++c) {
      key.InTangents[c] = {0xDEAD0000u + c, 0.1f * c, 1.0f};
      key.OutTangents[c] = {7, 0.2f, -2.0f * c};
    }
  }
  return list;
}

// Every type from 0 to 3, with names, flags and key counts that differ between the classes,
// including a controller with no keys at all.
TEST(VectorStream, RoundTripsOfEveryClassAndRecordLayout) {
  for (int32_t type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    Pointer<Vector3VantController> three = new Vector3VantController();
    three->SetName("scale");
    three->SetType(type);
    three->SetOutOfRangeType(0, 2);
    three->SetParamId(1027);
    three->SetRawKeys(ShapedVectorKeys(2));
    Pointer<Vector2VantController> two = new Vector2VantController();
    two->SetType(type);
    two->SetRawKeys(ShapedVectorKeys(3));
    Pointer<ColorRGBVantController> colour = new ColorRGBVantController();
    colour->SetType(type);
    colour->SetExposed(true);
    colour->SetRawKeys(ShapedVectorKeys(1));
    Pointer<Vector3VantController> bare = new Vector3VantController();
    zel_test::ExpectRoundTrip({three.Get(), two.Get(), colour.Get(), bare.Get()});
  }
  // Two Bezier keys: 2 x 68 bytes for two channels, 2 x 120 for a colour.
  Pointer<Vector2VantController> two = new Vector2VantController();
  Pointer<ColorRGBVantController> colour = new ColorRGBVantController();
  Pointer<Vector3VantController> three = new Vector3VantController();
  const int32_t sizes[] = {68, 120, 96};
  ChannelVantController* controllers[] = {two.Get(), colour.Get(), three.Get()};
  for (int32_t i = 0; i < 3; ++i) {
    controllers[i]->SetType(VantController::BEZIER);
    // The size without keys is taken first, so the difference isolates four bytes plus one record
    // per key for each class.
    const int32_t without = controllers[i]->GetDiskSize();
    controllers[i]->SetRawKeys(ShapedVectorKeys(2));
    EXPECT_EQ(controllers[i]->GetDiskSize(), without + 4 + 2 * sizes[i]) << i;
  }
}

// The same float controller serves both X and Z, and Y has none.
TEST(VectorStream, CompoundRoundTripKeepsItsComponentsAndValues) {
  Pointer<IVector3VantController> compound = new IVector3VantController();
  compound->SetName("Arm");
  compound->SetX(1.5f);
  compound->SetZ(-4.0f);
  Pointer<FloatVantController> x = new FloatVantController();
  x->SetObject(compound.Get());
  x->SetParamId(CompoundVantController::KEY_X);
  x->SetRawKeys(ShapedVectorKeys(2));
  compound->SetReferences({x.Get(), nullptr, x.Get()});
  zel_test::ExpectRoundTrip({compound.Get()});

  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, zel_test::SaveObjects({compound.Get()})));
  auto* loaded = static_cast<IVector3VantController*>(
      Object::CastTo(stream.GetTopLevel(0), IVector3VantController::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetX(), 1.5f);
  EXPECT_EQ(loaded->GetZ(), -4.0f);
  ASSERT_NE(loaded->GetComponent(CompoundVantController::X), nullptr);
  EXPECT_EQ(loaded->GetComponent(CompoundVantController::Y), nullptr);
  // After loading, X and Z still share one component, and that component's object is the loaded
  // compound.
  EXPECT_EQ(loaded->GetComponent(CompoundVantController::X),
            loaded->GetComponent(CompoundVantController::Z));
  EXPECT_EQ(loaded->GetComponent(CompoundVantController::X)->GetObject(), loaded);
}

}  // namespace
}  // namespace zel
