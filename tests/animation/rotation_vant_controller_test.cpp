#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/euler_vant_controller.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/quaternion_vant_controller.h"
#include "engine/animation/raw_key_list.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_stack.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/text_tree.h"
#include "runtime/float_param.h"
#include "tests/animation/animation_host.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::AnimationHost;

constexpr float kHalfPi = 1.57079637f;

class Target : public Object {
 public:
  Target() {
    SetName("Box01");
    AddKeyedValue(1026, &Rotation);
    AddKeyedValue(1029, &Visible);
  }
  Quaternion Rotation{9, 9, 9, 9};
  uint8_t Visible = 1;
};

// The same rotation: q and -q turn alike.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected) {
  EXPECT_NEAR(std::fabs(Quaternion::Dot(actual, expected)), 1.0f, 1e-5f);
}

void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected) {
  EXPECT_NEAR(actual.W, expected.W, 1e-5f);
  EXPECT_NEAR(actual.X, expected.X, 1e-5f);
  EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
  EXPECT_NEAR(actual.Z, expected.Z, 1e-5f);
}

// Rotation records at the times given, each a turn about Z by the angle.
std::unique_ptr<RawKeyList> TurnKeys(std::initializer_list<std::pair<float, float>> keys) {
  auto list = std::make_unique<RawKeyList>();
  for (const auto& [time, angle] : keys) {
    RawKey& key = list->Add();
    key.Time = time;
    key.Values = {std::cos(angle / 2), 0.0f, 0.0f, std::sin(angle / 2)};
  }
  return list;
}

class RotationControllerTest : public AnimationHost {
 protected:
  Pointer<QuaternionVantController> MakeQuaternion(int32_t param_id,
                                                   std::unique_ptr<RawKeyList> keys) {
    Pointer<QuaternionVantController> controller = new QuaternionVantController();
    controller->SetName("turn");
    controller->SetHostLinked(true);
    controller->SetObject(m_target.Get());
    controller->SetParamId(param_id);
    controller->SetRawKeys(std::move(keys));
    return controller;
  }

  Pointer<EulerVantController> MakeEuler(float x, float y, float z, uint8_t ordering) {
    Pointer<EulerVantController> euler = new EulerVantController();
    euler->SetHostLinked(true);
    euler->SetObject(m_target.Get());
    euler->SetParamId(1026);
    euler->SetX(x);
    euler->SetY(y);
    euler->SetZ(z);
    *euler->GetOrdering() = ordering;
    return euler;
  }

  Pointer<Target> m_target = new Target();
};

TEST_F(RotationControllerTest, ImportBuildsTheTrackAndKeepsOnlyIt) {
  auto controller = MakeQuaternion(1026, TurnKeys({{0.0f, 0.0f}, {1.0f, kHalfPi}}));
  EXPECT_EQ(controller->ResolveHostFiles(&m_context), 0);
  EXPECT_EQ(controller->GetRawKeys(), nullptr);
  ASSERT_NE(controller->GetTrack(), nullptr);
  EXPECT_EQ(controller->GetTrack()->GetKeyCount(), 2);
  EXPECT_EQ(controller->GetTrack()->GetEndTime(), 256);
  std::unique_ptr<TextTree> tree = controller->BuildTextTree(true);
  EXPECT_EQ(std::string(tree->GetString(1)), "raw key count = 0");
  EXPECT_EQ(std::string(tree->GetString(2)), "vant key count = 2");
  // A later import finds no raw keys and keeps the track.
  EXPECT_EQ(controller->ResolveHostFiles(&m_context), 0);
  EXPECT_NE(controller->GetTrack(), nullptr);
  controller->Update(1.0f);
  ExpectQuaternionNear(m_target->Rotation, Quaternion(std::cos(kHalfPi / 2), 0, 0,
                                                      std::sin(kHalfPi / 2)));
  // The scene saved after the import stores no raw keys, then the track (the controller alone,
  // so that its record ends the block).
  controller->SetObject(nullptr);
  std::vector<uint8_t> block = zel_test::SaveObjects({controller.Get()});
  const int32_t track_bytes = controller->GetTrack()->GetDiskSize();
  ASSERT_GT(block.size(), static_cast<size_t>(track_bytes + 2));
  const size_t flags_at = block.size() - static_cast<size_t>(track_bytes) - 2;
  EXPECT_EQ(block[flags_at], 0);
  EXPECT_EQ(block[flags_at + 1], 1);
}

// A TCB controller's keys carry their shape values into the track. Keys at 0, 96 and 384 ticks
// (0, 0.375 and 1.5 seconds at 256 ticks a second, on the grid of 32) with the angles 0, 1 and
// 1.6 about Z, the middle one with tension 0.2, continuity 0.3, bias 0.5: its neighbours lie
// 96 and 288 ticks away, in the ratio 1 : 3, so fp = 0.5 and fn = 1.5 before the continuity,
// and the middle key's control points are turns of 1.2832 (out) and 1.3128 (in). Halfway
// between the first two keys the squad gives the turn 0.5782, halfway between the last two
// 1.3708.
TEST_F(RotationControllerTest, TcbKeysShapeTheSmoothTrack) {
  auto keys = TurnKeys({{0.0f, 0.0f}, {0.375f, 1.0f}, {1.5f, 1.6f}});
  RawKey& middle = (*keys)[1];
  middle.Tension = 0.2f;
  middle.Continuity = 0.3f;
  middle.Bias = 0.5f;
  auto controller = MakeQuaternion(1026, std::move(keys));
  controller->SetType(VantController::TCB);
  ASSERT_EQ(controller->ResolveHostFiles(&m_context), 0);
  ASSERT_NE(controller->GetTrack(), nullptr);
  ASSERT_EQ(controller->GetTrack()->GetKeyCount(), 3);
  EXPECT_EQ(controller->GetTrack()->GetKey(1)->GetTime(), 96);
  struct Sample {
    float seconds;
    float angle;
  };
  for (const Sample& sample : {Sample{0.1875f, 0.5782f}, Sample{0.9375f, 1.3708f}}) {
    SCOPED_TRACE(sample.seconds);
    controller->Update(sample.seconds);
    ExpectQuaternionNear(m_target->Rotation, Quaternion(std::cos(sample.angle / 2), 0, 0,
                                                        std::sin(sample.angle / 2)));
  }
}

TEST_F(RotationControllerTest, WithoutAHostTheTrackIsNotBuiltAndTheKeysStay) {
  PopHostContext();
  auto controller = MakeQuaternion(1026, TurnKeys({{0.0f, 0.0f}}));
  EXPECT_EQ(controller->ResolveHostFiles(nullptr), 1);
  EXPECT_NE(controller->GetRawKeys(), nullptr);
  EXPECT_EQ(controller->GetTrack(), nullptr);
  controller->Update(0.0f);
  EXPECT_EQ(m_target->Rotation, Quaternion(9, 9, 9, 9));
  PushHostContext(&m_context);
}

TEST_F(RotationControllerTest, KeysOffTheGridGiveAnEmptyTrackOfTheHalfTurn) {
  auto controller = MakeQuaternion(1026, TurnKeys({{0.01f, 0.0f}}));
  EXPECT_EQ(controller->ResolveHostFiles(&m_context), 0);
  ASSERT_NE(controller->GetTrack(), nullptr);
  EXPECT_EQ(controller->GetTrack()->GetKeyCount(), 0);
  controller->Update(0.5f);
  EXPECT_EQ(m_target->Rotation, Quaternion(0, 0, 0, 1));
}

TEST_F(RotationControllerTest, RotationsAreNotWrittenIntoAByte) {
  auto quaternion = MakeQuaternion(1029, TurnKeys({{0.0f, 0.0f}, {1.0f, kHalfPi}}));
  ASSERT_EQ(quaternion->ResolveHostFiles(&m_context), 0);
  quaternion->Update(0.5f);
  auto euler = MakeEuler(kHalfPi, 0, 0, 0);
  euler->SetParamId(1029);
  euler->Update(0.0f);
  EXPECT_EQ(m_target->Visible, 1);
}

TEST_F(RotationControllerTest, EulerOrderZeroWithAQuarterTurnAboutX) {
  auto euler = MakeEuler(kHalfPi, 0, 0, 0);
  EXPECT_FALSE(euler->Update(0.0f));
  ExpectQuaternionNear(m_target->Rotation,
                       Quaternion(std::cos(kHalfPi / 2), std::sin(kHalfPi / 2), 0, 0));
}

TEST_F(RotationControllerTest, EulerOrderingsGiveTheirOwnProducts) {
  // Ordering 0 applies X first (M = Z Y X), ordering 5 applies Z first (M = X Y Z).
  const Quaternion x = Quaternion::FromAxisAngle(kHalfPi, Vector3f(1, 0, 0));
  const Quaternion y = Quaternion::FromAxisAngle(kHalfPi, Vector3f(0, 1, 0));
  MakeEuler(kHalfPi, kHalfPi, 0, 0)->Update(0.0f);
  const Quaternion order0 = m_target->Rotation;
  ExpectSameRotation(order0, Quaternion::Multiply(y, x));
  MakeEuler(kHalfPi, kHalfPi, 0, 5)->Update(0.0f);
  ExpectSameRotation(m_target->Rotation, Quaternion::Multiply(x, y));
  EXPECT_LT(std::fabs(Quaternion::Dot(order0, m_target->Rotation)), 0.9f);
  // An ordering outside the table writes nothing.
  m_target->Rotation = Quaternion(9, 9, 9, 9);
  MakeEuler(kHalfPi, 0, 0, 6)->Update(0.0f);
  EXPECT_EQ(m_target->Rotation, Quaternion(9, 9, 9, 9));
}

// Every row of the axis-order table, with three different angles so that no two orderings
// give one rotation: M = R3 R2 R1 with the rotation of each step's axis by its angle, compared
// entry by entry with the matrix of the written quaternion.
TEST_F(RotationControllerTest, EveryEulerOrderingTurnsInItsOwnAxisOrder) {
  using Matrix = std::array<std::array<float, 3>, 3>;
  const float angles[3] = {0.3f, 0.7f, 1.1f};  // X, Y, Z
  auto about = [&](int axis) {
    const float c = std::cos(angles[axis]);
    const float s = std::sin(angles[axis]);
    if (axis == 0) return Matrix{{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 1) return Matrix{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    return Matrix{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
  };
  auto times = [](const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) m[r][c] += a[r][k] * b[k][c];
      }
    }
    return m;
  };
  const int steps[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
  for (uint8_t ordering = 0; ordering < 6; ++ordering) {
    SCOPED_TRACE(static_cast<int>(ordering));
    const int* row = steps[ordering];
    const Matrix expected = times(about(row[2]), times(about(row[1]), about(row[0])));
    m_target->Rotation = Quaternion(9, 9, 9, 9);
    MakeEuler(angles[0], angles[1], angles[2], ordering)->Update(0.0f);
    const Quaternion& q = m_target->Rotation;
    const Matrix written = {{{1 - 2 * (q.Y * q.Y + q.Z * q.Z), 2 * (q.X * q.Y - q.W * q.Z),
                              2 * (q.X * q.Z + q.W * q.Y)},
                             {2 * (q.X * q.Y + q.W * q.Z), 1 - 2 * (q.X * q.X + q.Z * q.Z),
                              2 * (q.Y * q.Z - q.W * q.X)},
                             {2 * (q.X * q.Z - q.W * q.Y), 2 * (q.Y * q.Z + q.W * q.X),
                              1 - 2 * (q.X * q.X + q.Y * q.Y)}}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(written[r][c], expected[r][c], 1e-5f) << r << c;
    }
  }
}

// The degree round trip: the X component exposes the stored angle in degrees, and its update
// hands the compound radians again.
TEST_F(RotationControllerTest, AngleComponentsShowDegreesAndWriteRadians) {
  auto euler = MakeEuler(kHalfPi, 0, 0, 0);
  Pointer<FloatVantController> x = new FloatVantController();
  x->SetHostLinked(true);
  x->SetObject(euler.Get());
  x->SetParamId(CompoundVantController::KEY_X);
  x->SetValueKind(FloatVantController::ANGLE);
  x->SetRawKeys(std::make_unique<RawKeyList>());
  euler->SetReferences({x.Get(), nullptr, nullptr});
  ASSERT_EQ(x->BindHostParameters(&m_context), 0);
  auto* param = static_cast<FloatParamC*>(m_container.FindParameter(x->GetID(), 992));
  ASSERT_NE(param, nullptr);
  float degrees = 0.0f;
  param->get_val(0, degrees);
  EXPECT_NEAR(degrees, 90.0f, 1e-4f);
  EXPECT_NEAR(euler->GetX(), kHalfPi, 1e-6f);
  euler->SetX(0.0f);
  euler->Update(0.0f);
  EXPECT_NEAR(euler->GetX(), kHalfPi, 1e-6f);
  ExpectQuaternionNear(m_target->Rotation,
                       Quaternion(std::cos(kHalfPi / 2), std::sin(kHalfPi / 2), 0, 0));
}

TEST(RotationStream, RoundTripsWithKeysTrackBothOrNeither) {
  for (int32_t type : {0, 1, 2, 3, 9}) {
    SCOPED_TRACE(type);
    Pointer<QuaternionVantController> keys = new QuaternionVantController();
    keys->SetType(type);
    auto list = TurnKeys({{0.0f, 0.5f}, {0.25f, 1.0f}});
    (*list)[1].Spins = -2;
    (*list)[1].EaseIn = 0.3f;
    (*list)[0].Bias = 0.7f;
    keys->SetRawKeys(std::move(list));
    Pointer<QuaternionVantController> track = new QuaternionVantController();
    auto built = std::make_unique<QuaternionKeyTrack>(QuaternionKeyTrack::TYPE_LINEAR);
    built->SetAfterMode(2);
    built->AddKey()->SetValue(Quaternion(1, 0, 0, 0));
    QuaternionTrackKey* second = built->AddKey();
    second->SetTime(100);
    second->SetValue(Quaternion(0, 1, 0, 0));
    built->ComputeTangents();
    track->SetTrack(std::move(built));
    track->SetRawKeys(TurnKeys({{1.0f, 0.0f}}));
    Pointer<QuaternionVantController> neither = new QuaternionVantController();
    Pointer<EulerVantController> euler = new EulerVantController();
    euler->SetName("spin");
    euler->SetX(0.5f);
    *euler->GetOrdering() = 4;
    zel_test::ExpectRoundTrip({keys.Get(), track.Get(), neither.Get(), euler.Get()});
  }
  // 44 bytes a raw key whatever the type.
  Pointer<QuaternionVantController> sized = new QuaternionVantController();
  const int32_t without = sized->GetDiskSize();
  sized->SetRawKeys(TurnKeys({{0.0f, 0.0f}, {1.0f, 0.0f}}));
  EXPECT_EQ(sized->GetDiskSize(), without + 4 + 2 * 44);
}

TEST(RotationStream, AnEulerOrderingAboveFiveIsALoadError) {
  Pointer<EulerVantController> euler = new EulerVantController();
  std::vector<uint8_t> block = zel_test::SaveObjects({euler.Get()});
  // The ordering byte sits ahead of the three angles at the end.
  const size_t ordering_at = block.size() - 12 - 1;
  ASSERT_EQ(block[ordering_at], 0);
  for (uint8_t ordering : {5, 6, 255}) {
    block[ordering_at] = ordering;
    SceneStream stream;
    EXPECT_EQ(zel_test::LoadBytes(stream, block), ordering <= 5) << int(ordering);
  }
}

}  // namespace
}  // namespace zel
