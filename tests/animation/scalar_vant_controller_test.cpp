/*
 * Tests the float and integer keyed-value controllers against a target object whose fields are
 * registered under keys 1 to 4. Most fixture tests follow the same order: build a controller tied
 * to one key, bind its host parameters into the fixture's container, call Update at chosen times,
 * then read the target field. Sentinel values left in the fields show when a write did not happen.
 * The standalone tests cover time ranges, labels, and saving and loading through a scene stream,
 * including records of unknown type and corrupt key counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/animation/float_vant_controller.h"
#include "engine/animation/int_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/foundation/pointer.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "tests/animation/animation_host.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::AnimationHost;

// An object with fields of several widths under keys 1 to 4.
class ScalarTarget : public Object {
 public:
  // The key numbers are the parameter ids the controllers use: the 4-byte float under 1, a single
  // byte under 2, a 32-bit integer under 3 and another byte under 4.
  ScalarTarget() {
    SetName("Box01");
    AddKeyedValue(1, &Value);
    AddKeyedValue(2, &Narrow);
    AddKeyedValue(3, &Count);
    AddKeyedValue(4, &Flag);
  }
  float Value = 0.0f;
  // 0xAB is a sentinel: tests check it survives to prove that no controller wrote this byte.
  uint8_t Narrow = 0xAB;
  int32_t Count = 0;
  uint8_t Flag = 0;
};

// Each pair becomes one key with its time and first value set; every other key field keeps its
// default.
std::unique_ptr<RawKeyList> Keys(std::initializer_list<std::pair<float, float>> keys) {
  auto list = std::make_unique<RawKeyList>();
  for (const auto& [time, value] : keys) {
    RawKey& key = list->Add();
    key.Time = time;
    key.Values[0] = value;
  }
  return list;
}

class ScalarControllerTest : public AnimationHost {
 protected:
  template <class C>
  Pointer<C> MakeController(int32_t param_id, int32_t type, std::unique_ptr<RawKeyList> keys) {
    Pointer<C> controller = new C();
    controller->SetHostLinked(true);
    controller->SetObject(m_target.Get());
    controller->SetParamId(param_id);
    controller->SetType(type);
    controller->SetRawKeys(std::move(keys));
    return controller;
  }

  // A fresh target for each test, so sentinel values start unchanged.
  Pointer<ScalarTarget> m_target = new ScalarTarget();
};

TEST_F(ScalarControllerTest, FloatControllerWritesItsFieldThroughTheKeyedValue) {
  auto controller = MakeController<FloatVantController>(1, VantController::LINEAR,
                                                        Keys({{0.0f, 1.0f}, {1.0f, 3.0f}}));
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  ASSERT_NE(m_container.FindParameter(controller->GetID(), 1), nullptr);
  // Linear between (0, 1) and (1, 3): at 0.5 the value is 1 + 0.5 x 2 = 2.
  EXPECT_FALSE(controller->Update(0.5f));
  EXPECT_FLOAT_EQ(m_target->Value, 2.0f);
  controller->Update(1.0f);
  EXPECT_FLOAT_EQ(m_target->Value, 3.0f);
}

TEST_F(ScalarControllerTest, FloatControllerRefusesAFieldTooNarrow) {
  auto controller = MakeController<FloatVantController>(2, VantController::LINEAR,
                                                        Keys({{0.0f, 1.0f}, {1.0f, 3.0f}}));
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  // Key 2 is a one-byte field, too narrow for a float, yet binding still succeeds and creates a
  // parameter.
  ParamC* param = m_container.FindParameter(controller->GetID(), 2);
  ASSERT_NE(param, nullptr);
  float start = -1.0f;
  static_cast<FloatParamC*>(param)->get_val(0, start);
  EXPECT_EQ(start, 1.0f);  // from the keys; the byte was not read as a float
  controller->Update(0.5f);
  // Update leaves the byte alone rather than writing four bytes into it.
  EXPECT_EQ(m_target->Narrow, 0xAB);
}

TEST_F(ScalarControllerTest, ParameterOfAnotherTypeIsNotUsed) {
  auto controller = MakeController<FloatVantController>(1, VantController::LINEAR,
                                                        Keys({{0.0f, 1.0f}}));
  // A document record naming an integer parameter for this float controller.
  const int32_t group = m_container.FindOrAddNamedGroup("Box01");
  // The integer parameter is added under the same id and key without binding, so Update finds a
  // parameter of the wrong type and leaves the field at 5.
  m_container.AddParameter(controller->GetID(), 1, group,
                           IntParamC::create(nullptr, "x", 7, 0, 1, true, 0, 0, 1), true);
  m_target->Value = 5.0f;
  controller->Update(0.5f);
  EXPECT_EQ(m_target->Value, 5.0f);
}

TEST_F(ScalarControllerTest, AngleParameterShowsDegrees) {
  // A quarter turn in radians, which the angle parameter should show as 90 degrees.
  m_target->Value = 1.5707964f;
  auto controller = MakeController<FloatVantController>(1, VantController::LINEAR,
                                                        Keys({{0.0f, 90.0f}}));
  controller->SetValueKind(FloatVantController::ANGLE);
  // The keys are cleared and replaced by an empty list, so the parameter's starting value comes
  // from the field rather than from the 90 in the key.
  controller->SetRawKeys(nullptr);
  controller->SetRawKeys(std::make_unique<RawKeyList>());
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  auto* param = static_cast<FloatParamC*>(m_container.FindParameter(controller->GetID(), 1));
  ASSERT_NE(param, nullptr);
  float degrees = 0;
  param->get_val(0, degrees);
  EXPECT_NEAR(degrees, 90.0f, 1e-4f);
  m_target->Value = 0.0f;
  // With the field zeroed, Update writes back the parameter's 90 degrees converted to radians.
  controller->Update(0.0f);
  EXPECT_NEAR(m_target->Value, 1.5707964f, 1e-6f);
}

TEST_F(ScalarControllerTest, IntegerBezierValuesTruncateTowardZero) {
  // Each case pairs a key value with the integer expected: 2.9 gives 2, -2.9 gives -2 and 0.5
  // gives 0, so fractions are cut toward zero, not rounded or floored.
  const float cases[][2] = {{2.9f, 2.0f}, {-2.9f, -2.0f}, {0.5f, 0.0f}};
  for (const auto& c : cases) {
    auto controller = MakeController<IntVantController>(
        3, VantController::BEZIER, Keys({{0.0f, c[0]}, {1.0f, c[0]}}));
    ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
    ASSERT_NE(m_container.FindParameter(controller->GetID(), 3), nullptr);
    // Reset to 99 on each pass so a missed write fails the check.
    m_target->Count = 99;
    controller->Update(0.5f);
    EXPECT_EQ(m_target->Count, static_cast<int32_t>(c[1])) << c[0];
  }
}

// Bezier keys whose tangents make each segment a straight line (tangent times a third of the
// segment, no value offsets), with flags.
std::unique_ptr<RawKeyList> StraightBezierKeys(std::initializer_list<std::pair<float, float>> keys,
                                               std::initializer_list<uint32_t> flags) {
  auto list = Keys(keys);
  int32_t i = 0;
  for (uint32_t f : flags) {
    // Flags are applied to the keys in order, one flag per key.
    RawKey& key = (*list)[i++];
    key.Flags = f;
    // A third of a one-second segment makes the time curve straight, so the curve parameter equals
    // the fraction of the segment.
    key.InTangents[0].Time = 1.0f / 3.0f;
    key.OutTangents[0].Time = 1.0f / 3.0f;
  }
  return list;
}

// Keys 0, 8 and 16 at 0, 1 and 2 seconds, read halfway through each segment: the outgoing hold
// flag on a key holds the segment after it, the incoming one the segment before it.
TEST_F(ScalarControllerTest, BezierHoldFlagsHoldTheirOwnSideOfTheKey) {
  struct Case {
    const char* name;
    uint32_t middle_flags;
    float first_half;
    float second_half;
  };
  // Without flags the straight segments give 4 and 12 at their midpoints. Holding outgoing on the
  // middle key keeps the second segment at 8, and holding incoming keeps the first at the first
  // key's 0.
  const Case cases[] = {
      {"no flags", 0, 4.0f, 12.0f},
      {"holds outgoing", RawKey::HOLD_OUTGOING, 4.0f, 8.0f},
      {"holds incoming", RawKey::HOLD_INCOMING, 0.0f, 12.0f},
      {"holds both", RawKey::HOLD_INCOMING | RawKey::HOLD_OUTGOING, 0.0f, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto controller = MakeController<FloatVantController>(
        1, VantController::BEZIER,
        StraightBezierKeys({{0.0f, 0.0f}, {1.0f, 8.0f}, {2.0f, 16.0f}}, {0, c.middle_flags, 0}));
    ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
    controller->Update(0.5f);
    EXPECT_FLOAT_EQ(m_target->Value, c.first_half);
    controller->Update(1.5f);
    EXPECT_FLOAT_EQ(m_target->Value, c.second_half);
  }
}

// Keys 0 and 8 at 0 and 1 seconds; the first key's outgoing tangent raises the curve by 3, the
// second key's incoming tangent is flat. The time curve is straight (tangent times a third), so
// s = u and the value is 3 x 3 s (1 - s)^2 + 3 x 8 s^2 (1 - s) + 8 s^3:
//   s = 0.25: 1.265625 + 1.125 + 0.125 = 2.515625, written as 2;
//   s = 0.5: 1.125 + 3 + 1 = 5.125, written as 5;
//   s = 0.75: 0.421875 + 3.375 + 3.375 = 7.171875, written as 7.
TEST_F(ScalarControllerTest, IntegerBezierSegmentRunsFromItsFirstKeyToItsSecond) {
  auto keys = StraightBezierKeys({{0.0f, 0.0f}, {1.0f, 8.0f}}, {0, 0});
  (*keys)[0].OutTangents[0].Value = 3.0f;
  auto controller = MakeController<IntVantController>(3, VantController::BEZIER, std::move(keys));
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  struct Sample {
    float seconds;
    int32_t value;
  };
  for (const Sample& sample : {Sample{0.25f, 2}, Sample{0.5f, 5}, Sample{0.75f, 7}}) {
    SCOPED_TRACE(sample.seconds);
    // Reset each sample so a value that was never written cannot pass as the expected one.
    m_target->Count = 99;
    controller->Update(sample.seconds);
    EXPECT_EQ(m_target->Count, sample.value);
  }
}

TEST_F(ScalarControllerTest, BooleanControllerWritesOneByte) {
  // A nonzero byte before binding; as a boolean, binding writes it back as 1.
  m_target->Flag = 5;
  auto controller = MakeController<IntVantController>(4, VantController::LINEAR,
                                                      std::make_unique<RawKeyList>());
  controller->SetValueKind(IntVantController::BOOLEAN);
  ASSERT_EQ(controller->BindHostParameters(&m_context), 0);
  EXPECT_EQ(m_target->Flag, 1);
  auto* param = static_cast<IntParamC*>(m_container.FindParameter(controller->GetID(), 4));
  ASSERT_NE(param, nullptr);
  // A boolean parameter carries two labels, the second reading "True".
  EXPECT_EQ(param->get_label_count(), 2);
  EXPECT_STREQ(param->get_label_name(1), "True");
  // Any nonzero parameter value, here -3, reaches the field as 1.
  param->set_val(0, -3);
  m_target->Flag = 0;
  controller->Update(0.0f);
  EXPECT_EQ(m_target->Flag, 1);
  // Only Flag changed: the boolean write covers one byte and does not spill into the neighbouring
  // byte field.
  EXPECT_EQ(m_target->Narrow, 0xAB);
  // A plain integer controller does not write a byte field.
  auto plain = MakeController<IntVantController>(2, VantController::LINEAR, Keys({{0.0f, 9.0f}}));
  // An ordinary integer controller on the byte under key 2 writes nothing there.
  ASSERT_EQ(plain->BindHostParameters(&m_context), 0);
  plain->Update(0.0f);
  EXPECT_EQ(m_target->Narrow, 0xAB);
}

TEST(ScalarTimeRange, TimesAtOrBelowZeroGiveTheSmallestNormalMaximum) {
  Pointer<FloatVantController> controller = new FloatVantController();
  // All key times at or below zero: the minimum is the earliest key, and the maximum becomes the
  // smallest normal float instead of a value at or below zero.
  controller->SetRawKeys(Keys({{-2.0f, 0.0f}, {-1.0f, 0.0f}}));
  controller->ComputeTimeRange();
  EXPECT_EQ(controller->GetMinTime(), -2.0f);
  EXPECT_EQ(controller->GetMaxTime(), 1.17549435e-38f);
  // With no key list both ends of the range are 0.
  controller->SetRawKeys(nullptr);
  controller->ComputeTimeRange();
  EXPECT_EQ(controller->GetMinTime(), 0.0f);
  EXPECT_EQ(controller->GetMaxTime(), 0.0f);
}

TEST(ScalarLabels, RepeatedValueKeepsTheFirstText) {
  Pointer<IntVantController> controller = new IntVantController();
  // A second label with value 1 is refused and the first text kept.
  EXPECT_TRUE(controller->AddLabel(1, "One"));
  EXPECT_FALSE(controller->AddLabel(1, std::string("Uno")));
  EXPECT_EQ(controller->GetLabelText(0), "One");
  // GetLabelText takes a position: 0 is the only label and 5, out of range, gives an empty string.
  EXPECT_EQ(controller->GetLabelText(5), "");
  // RemoveLabel also takes a position, so 1 fails with a single label and 0 removes it.
  EXPECT_FALSE(controller->RemoveLabel(1));
  EXPECT_TRUE(controller->RemoveLabel(0));
  EXPECT_EQ(controller->GetLabelCount(), 0u);
}

// Every key field gets a value away from its default, so a round trip that drops or reorders a
// field shows up. Flags run 6, 7, 8 and so on.
std::unique_ptr<RawKeyList> ShapedKeys(int32_t count) {
  auto list = std::make_unique<RawKeyList>();
  for (int32_t i = 0; i < count; ++i) {
    RawKey& key = list->Add();
    key.Time = 0.125f * static_cast<float>(i);
    key.Values[0] = 1.5f * static_cast<float>(i);
    key.EaseIn = 0.25f;
    key.Bias = -0.5f;
    key.Flags = 0x6 + static_cast<uint32_t>(i);
    key.InTangents[0] = {0xDEADBEEF, 0.3f, 1.0f};
    key.OutTangents[0] = {7, 0.4f, -2.0f};
  }
  return list;
}

TEST(ScalarStream, RoundTripsOfBothClassesAndEveryRecordLayout) {
  // Types 0 to 3 each select a different key record layout on disk. The bare controller checks
  // that default fields round-trip too.
  for (int32_t type : {0, 1, 2, 3}) {
    Pointer<FloatVantController> f = new FloatVantController();
    f->SetName("light");
    f->SetType(type);
    f->SetOutOfRangeType(1, 3);
    f->SetExposed(true);
    f->SetParamId(0x5003);
    f->SetValueKind(FloatVantController::ANGLE);
    f->SetRawKeys(ShapedKeys(3));
    Pointer<IntVantController> i = new IntVantController();
    i->SetType(type);
    i->SetValueKind(IntVantController::ENUMERATION);
    i->SetRawKeys(ShapedKeys(2));
    i->AddLabel(4, "four");
    i->AddLabel(-1, "");
    Pointer<IntVantController> bare = new IntVantController();
    zel_test::ExpectRoundTrip({f.Get(), i.Get(), bare.Get()});
  }
  // Three TCB records of 28 bytes after the float class's own fields.
  Pointer<FloatVantController> tcb = new FloatVantController();
  tcb->SetType(VantController::TCB);
  // Size without keys, used as the base for the size with keys.
  const int32_t without = tcb->GetDiskSize();
  tcb->SetRawKeys(ShapedKeys(3));
  // A 4-byte key count plus 28 bytes per TCB key: 3 keys add 4 + 84 = 88.
  EXPECT_EQ(tcb->GetDiskSize(), without + 4 + 3 * 28);
}

TEST(ScalarStream, LoadedFieldsComeBack) {
  Pointer<IntVantController> i = new IntVantController();
  i->SetType(VantController::BEZIER);
  i->SetValueKind(IntVantController::ENUMERATION);
  i->SetRawKeys(ShapedKeys(2));
  i->AddLabel(4, "four");
  std::vector<uint8_t> block = zel_test::SaveObjects({i.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  auto* loaded = static_cast<IntVantController*>(
      Object::CastTo(stream.GetTopLevel(0), IntVantController::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetValueKind(), IntVantController::ENUMERATION);
  EXPECT_EQ(loaded->GetLabelText(0), "four");
  ASSERT_NE(loaded->GetRawKeys(), nullptr);
  ASSERT_EQ(loaded->GetRawKeys()->GetCount(), 2);
  const RawKey& key = (*loaded->GetRawKeys())[1];
  EXPECT_EQ(key.Values[0], 1.5f);
  // Key 1 has flags 6 + 1 = 7 and value 1.5 x 1 = 1.5.
  EXPECT_EQ(key.Flags, 7u);
  EXPECT_EQ(key.InTangents[0].Reserved, 0xDEADBEEF);
  EXPECT_EQ(key.OutTangents[0].Value, -2.0f);
}

TEST(ScalarStream, RecordsOfAnUnknownTypeHoldNothing) {
  Pointer<FloatVantController> f = new FloatVantController();
  // An unknown type has no record layout, so the loaded controller has a key list holding no keys
  // rather than no list.
  f->SetType(7);
  f->SetRawKeys(ShapedKeys(3));
  std::vector<uint8_t> block = zel_test::SaveObjects({f.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  auto* loaded = static_cast<FloatVantController*>(stream.GetTopLevel(0));
  ASSERT_NE(loaded->GetRawKeys(), nullptr);
  EXPECT_EQ(loaded->GetRawKeys()->GetCount(), 0);
}

TEST(ScalarStream, KeyCountPastTheEndFailsTheLoad) {
  Pointer<FloatVantController> f = new FloatVantController();
  f->SetRawKeys(ShapedKeys(2));
  std::vector<uint8_t> block = zel_test::SaveObjects({f.Get()});
  // The key count sits ahead of the two 8-byte records at the end.
  const size_t count_at = block.size() - 16 - 4;
  block[count_at + 3] = 0x7F;
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, block));
}

}  // namespace
}  // namespace zel
