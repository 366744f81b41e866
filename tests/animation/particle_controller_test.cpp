/*
 * Tests particle and point controllers. On each Update they move a point geometry by system-wide
 * linear and angular speeds and a system size change, and move every active point by its own
 * motion and size change. The controller sizes its per-point arrays from the geometry at
 * SetObject, and only the active points are moved. The tests also cover stream loading: streams
 * older than 1.04 carry four filler bytes, and a point count larger than its block fails the load.
 */
#include "engine/animation/particle_controller.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/animation/point_controller.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/particles.h"
#include "engine/scene/polypoint.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::ExpectVectorNear;
using zel_test::StreamBuilder;

// A quarter turn, pi / 2 radians, as a float.
constexpr float kQuarterTurn = 1.5707964f;

// Three particles of size 1 at the origin with normals along X, the last one not in use.
Pointer<Particles> MakeParticles(int32_t count, int32_t active) {
  Pointer<Particles> particles = new Particles();
  particles->SetVertexContainer(new SmartVector3fDataContainer(count));
  particles->SetNormalContainer(new SmartVector3fDataContainer(count));
  particles->SetVertexQuantity(count);
  particles->SetActiveQuantity(active);
  // Gives one size of 1 per particle.
  particles->GetSizes().assign(static_cast<size_t>(count), 1.0f);
  particles->SetSizeAdjust(1.0f);
  // Normals start along X so that a turn about Z visibly moves them.
  for (int32_t i = 0; i < count; ++i) particles->GetNormals()[i] = Vector3f(1, 0, 0);
  return particles;
}

// Controller time 1 for application time 1.
template <class T>
void OpenTimeRange(T& controller) {
  controller.SetMaxTime(100.0f);
}

TEST(ParticleController, MovesBySystemAndPointMotions) {
  // Three particles, of which only the first two are active.
  Pointer<Particles> particles = MakeParticles(3, 2);
  Pointer<ParticleController> c = new ParticleController();
  c->SetObject(particles.Get());
  // The point count comes from the geometry's vertex count, inactive particles included.
  ASSERT_EQ(c->GetPointQuantity(), 3);
  OpenTimeRange(*c);
  c->SetSystemLinearSpeed(2.0f);
  c->SetSystemAngularSpeed(kQuarterTurn);
  c->SetSystemSizeChange(-0.75f);
  for (int32_t i = 0; i < 3; ++i) {
    c->SetPointLinearMotion(i, 1.0f, Vector3f(1, 0, 0));
    c->SetPointAngularMotion(i, kQuarterTurn, Vector3f(0, 0, 1));
    c->SetPointSizeChange(i, -3.0f);
  }
  // One unit of time: translate 2 along +Z, size adjust 1 - 0.75 = 0.25, particle 1 moves 1 along
  // X, its normal (1, 0, 0) turns a quarter about Z to (0, 1, 0), and its size is 1 - 3 = -2.
  EXPECT_FALSE(c->Update(1.0f));
  // Default axes: the system moves along +Z and turns about it.
  ExpectVectorNear(particles->GetLocalTranslate(), Vector3f(0, 0, 2));
  EXPECT_FLOAT_EQ(particles->GetSizeAdjust(), 0.25f);
  ExpectVectorNear(particles->GetVertices()[1], Vector3f(1, 0, 0));
  ExpectVectorNear(particles->GetNormals()[1], Vector3f(0, 1, 0));
  EXPECT_FLOAT_EQ(particles->GetSizes()[0], -2.0f);  // no lower bound per particle

  // Translate 2 + 2 = 4, size adjust 0.25 - 0.75 is clamped at 0, vertex 0 reaches (2, 0, 0), and
  // two quarter turns take the normal and the local rotation from X to -X.
  c->Update(1.0f);  // the same controller time moves the same amount again
  ExpectVectorNear(particles->GetLocalTranslate(), Vector3f(0, 0, 4));
  EXPECT_FLOAT_EQ(particles->GetSizeAdjust(), 0.0f);  // stops at 0
  ExpectVectorNear(particles->GetVertices()[0], Vector3f(2, 0, 0));
  ExpectVectorNear(particles->GetNormals()[0], Vector3f(-1, 0, 0));
  const Vector3f turned = Matrix3f::Transform(
      Quaternion::ToRotationMatrix(particles->GetLocalRotate()), Vector3f(1, 0, 0));
  ExpectVectorNear(turned, Vector3f(-1, 0, 0));
  // The particle out of use keeps everything.
  ExpectVectorNear(particles->GetVertices()[2], Vector3f(0, 0, 0));
  EXPECT_FLOAT_EQ(particles->GetSizes()[2], 1.0f);
}

TEST(PointController, NormalThatVanishesBecomesZeroAndInactiveDoesNothing) {
  Pointer<Polypoint> points = new Polypoint();
  points->SetVertexContainer(new SmartVector3fDataContainer(2));
  points->SetNormalContainer(new SmartVector3fDataContainer(2));
  points->SetVertexQuantity(2);
  points->SetActiveQuantity(2);
  // This normal is too short to normalize, while (0, 3, 0) normalizes to (0, 1, 0).
  points->GetNormals()[0] = Vector3f(1e-9f, 0, 0);
  points->GetNormals()[1] = Vector3f(0, 3, 0);
  Pointer<PointController> c = new PointController();
  c->SetObject(points.Get());
  OpenTimeRange(*c);
  c->SetSystemLinearSpeed(1.0f);
  // An inactive controller's Update leaves the geometry untouched.
  c->SetActive(false);
  c->Update(1.0f);
  ExpectVectorNear(points->GetLocalTranslate(), Vector3f(0, 0, 0));
  c->SetActive(true);
  c->Update(1.0f);
  ExpectVectorNear(points->GetLocalTranslate(), Vector3f(0, 0, 1));
  ExpectVectorNear(points->GetNormals()[0], Vector3f(0, 0, 0));
  ExpectVectorNear(points->GetNormals()[1], Vector3f(0, 1, 0));
  // A geometry of the other kind is no point set: nothing is moved, nothing is sized.
  Pointer<Particles> particles = MakeParticles(2, 2);
  c->SetObject(particles.Get());
  // A Particles object counts as no point set here, so the point count is 0.
  EXPECT_EQ(c->GetPointQuantity(), 0);
  EXPECT_FALSE(c->Update(1.0f));
  ExpectVectorNear(particles->GetLocalTranslate(), Vector3f(0, 0, 0));
}

// The controller's arrays keep the two entries made at SetObject while the geometry grows to 50
// active points.
TEST(ParticleController, ArraysShorterThanTheActivePointsAreNotReadPastTheirEnds) {
  Pointer<Particles> particles = MakeParticles(2, 2);
  Pointer<ParticleController> c = new ParticleController();
  c->SetObject(particles.Get());
  OpenTimeRange(*c);
  c->SetPointLinearMotion(1, 1.0f, Vector3f(0, 1, 0));
  // The geometry grows without SetObject: the controller still holds two entries.
  particles->SetVertexContainer(new SmartVector3fDataContainer(50));
  particles->SetNormalContainer(new SmartVector3fDataContainer(50));
  particles->SetVertexQuantity(50);
  particles->SetActiveQuantity(50);
  particles->GetSizes().resize(50, 1.0f);
  c->Update(1.0f);
  // Only the two points the arrays cover are moved, so vertex 2 stays at the origin.
  ExpectVectorNear(particles->GetVertices()[1], Vector3f(0, 1, 0));
  ExpectVectorNear(particles->GetVertices()[2], Vector3f(0, 0, 0));
  // Saving writes the geometry's count, padding what the arrays lack.
  zel_test::ExpectRoundTrip({c.Get()});
}

TEST(ParticleController, RoundTripsKeepSpeedsAndAxes) {
  Pointer<Particles> particles = MakeParticles(3, 3);
  Pointer<ParticleController> c = new ParticleController();
  c->SetObject(particles.Get());
  c->SetSystemLinearSpeed(2.5f);
  c->SetSystemAngularAxis(Vector3f(1, 0, 0));
  c->SetSystemSizeChange(0.5f);
  c->SetPointLinearMotion(2, 4.0f, Vector3f(0, 1, 0));
  c->SetPointSizeChange(1, -1.0f);
  // The particle controller takes 156 bytes plus 36 per point; the point controller below takes
  // 148 plus 32 per point.
  EXPECT_EQ(c->GetMemorySize(), 156 + 36 * 3);
  Pointer<Polypoint> points = new Polypoint();
  points->SetVertexContainer(new SmartVector3fDataContainer(2));
  points->SetVertexQuantity(2);
  Pointer<PointController> p = new PointController();
  p->SetObject(points.Get());
  p->SetSystemAngularSpeed(-1.0f);
  p->SetPointAngularMotion(0, 2.0f, Vector3f(1, 0, 0));
  EXPECT_EQ(p->GetMemorySize(), 148 + 32 * 2);
  zel_test::ExpectRoundTrip({c.Get(), p.Get()});
}

// A particle controller record without geometry holding one point; streams before 1.04 have
// four unused bytes before the point size changes.
std::vector<uint8_t> ParticleFile(const char* version, bool padded) {
  StreamBuilder b;
  b.bytes = StreamBuilder::Header(version);
  b.TopLevel().ObjectPart("ZelParticleController", 1, "", 0, 1, 0);
  b.ControllerPart(0, 0, 100, 0, 1, 1, 0, 0);
  // The loaded controller must show linear speed 3 and linear axis (0, 1, 0), as the test below
  // checks.
  b.Float(3).Float(0).Float(0).Float(1).Float(0).Float(0).Float(0).Float(1);
  // The point count of 1 is followed by that point's motion values.
  b.Int32(1).Float(7).Float(0).Float(0).Float(1).Float(0).Float(0).Float(0).Float(1);
  // The system size change the loader must return as -2.
  b.Float(-2.0f);
  // Four filler bytes whose content is never checked; they only shift the later bytes.
  if (padded) b.UInt32(0xDEADBEEF);
  // The point size change comes after the filler bytes.
  b.Float(0.125f);
  return b.bytes;
}

TEST(ParticleStream, OldStreamsCarryFourExtraBytes) {
  struct Case {
    const char* version;
    bool padded;
  };
  // The values must load alike whether or not the filler is present, so the stream version alone
  // decides whether those four bytes are skipped.
  for (const Case& c : {Case{"1.03", true}, Case{"1.04", false}, Case{"1.06", false}}) {
    SCOPED_TRACE(c.version);
    const std::vector<uint8_t> file = ParticleFile(c.version, c.padded);
    SceneStream stream;
    ASSERT_TRUE(stream.LoadFileFromMemory(file.data(), static_cast<int32_t>(file.size())));
    auto* loaded = static_cast<ParticleController*>(
        Object::CastTo(stream.GetTopLevel(0), ParticleController::TYPE));
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->GetSystemLinearSpeed(), 3.0f);
    ExpectVectorNear(loaded->GetSystemLinearAxis(), Vector3f(0, 1, 0));
    EXPECT_FLOAT_EQ(loaded->GetSystemSizeChange(), -2.0f);
    EXPECT_EQ(loaded->GetPointQuantity(), 1);
    EXPECT_FALSE(loaded->Update(1.0f));  // no geometry: nothing to move
  }
  // A point count beyond the block fails the load.
  StreamBuilder huge;
  huge.TopLevel().ObjectPart("ZelPointController", 1, "", 0, 1, 0);
  huge.ControllerPart(0, 0, 0, 0, 1, 1, 0, 0);
  for (int i = 0; i < 8; ++i) huge.Float(0);
  // 1 << 28 = 268435456 points, far more than the few bytes left in the block.
  huge.Int32(1 << 28);
  SceneStream stream;
  EXPECT_FALSE(zel_test::LoadBytes(stream, huge.bytes));
}

}  // namespace
}  // namespace zel
