// The billboard-with-trail effect without a context: its offsets, its quads, the trail sampled
// through the tree at earlier times (leaving the tree and its accumulating controllers as they
// were), and its record.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/animation/particle_controller.h"
#include "engine/animation/point_controller.h"
#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/polypoint.h"
#include "platform/system/crt_random.h"
#include "tests/effects/point_mesh.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::MakeFacetedCube;
using effects_test::MakePointMesh;
using zel_test::ExpectVectorNear;

namespace {

// Identity 4x4 matrix passed to every Fill, so the expected quad corners below can be written in
// the effect's own axes.
constexpr float kTrailIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Places its spatial at (time, 0, 0): a node that moves along x at one unit a second.
class SlideController : public Controller {
 public:
  // Returns false when the controlled object is not a Spatial. Otherwise x equals the time given,
  // so a tree updated at time 2 puts the slider at x = 2, and a sample at time 1.5 puts it at 1.5.
  bool Update(float time) override {
    auto* spatial = static_cast<Spatial*>(Object::CastTo(GetObject(), Spatial::TYPE));
    if (!spatial) return false;
    spatial->SetLocalTranslate({time, 0.0f, 0.0f});
    return true;
  }

 protected:
  // The protected destructor keeps the controller off the stack; the tests hold it through
  // Pointer.
  ~SlideController() override = default;
};

Vector3f QuadPosition(const InterleavedVertex& v) { return {v.X, v.Y, v.Z}; }

// Mirrors the effect's jitter: a crt_rand draw is scaled to [0, 1], centred and doubled. A draw of
// 32767 gives +amplitude, 0 gives -amplitude, and 16383 gives about 0.
float Jitter(float amplitude) {
  return (static_cast<float>(platform::crt_rand()) * (1.0f / 32767.0f) - 0.5f) * amplitude * 2.0f;
}

// Collects every segment SampleTrail hands over; the callback returns true for each one so
// collection goes on to the end.
std::vector<EffectBillboardWithTrail::Segment> Sample(EffectBillboardWithTrail& effect) {
  std::vector<EffectBillboardWithTrail::Segment> segments;
  effect.SampleTrail([&](const EffectBillboardWithTrail::Segment& s) {
    segments.push_back(s);
    return true;
  });
  return segments;
}

}  // namespace

// Types 1 to 6 place amplitude·sin(phase) and amplitude·cos(phase) on axis pairs or a single axis.
// With phase 0.7 and amplitude 3, s ≈ 1.933 and c ≈ 2.294. Types outside 1 to 13 give the zero
// vector.
TEST(EffectBillboardWithTrailOffset, FollowsTheTableOfTypes) {
  const float p = 0.7f;
  const float a = 3.0f;
  const float s = a * std::sin(p);
  const float c = a * std::cos(p);
  const struct {
    int32_t type;
    Vector3f offset;
  } cases[] = {{1, {s, c, 0}}, {2, {s, 0, c}}, {3, {0, s, c}}, {4, {s, 0, 0}},
               {5, {0, s, 0}}, {6, {0, 0, s}}, {0, {0, 0, 0}}, {-1, {0, 0, 0}},
               {14, {0, 0, 0}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    ExpectVectorNear(EffectBillboardWithTrail::ComputeOffset(k.type, p, a), k.offset, 1e-6f);
  }
  // Type 4 with phase pi/2 lies at the amplitude.
  ExpectVectorNear(EffectBillboardWithTrail::ComputeOffset(4, 1.5707964f, 10.0f), {10, 0, 0},
                   1e-5f);
}

TEST(EffectBillboardWithTrailOffset, JittersFromTheTruncatedPhaseAsSeed) {
  // Seeding with 2 and drawing three values reproduces what the effect draws after seeding from
  // the phase truncated to 2. Each ComputeOffset reseeds, so every call below sees the same r1, r2
  // and r3.
  platform::crt_srand(2);
  const float r1 = Jitter(4.0f);
  const float r2 = Jitter(4.0f);
  const float r3 = Jitter(4.0f);
  const struct {
    int32_t type;
    Vector3f offset;
  } cases[] = {{7, {r1, 0, 0}},  {8, {0, r1, 0}},  {9, {0, 0, r1}},  {10, {r2, r1, 0}},
               {11, {r2, 0, r1}}, {12, {0, r2, r1}}, {13, {r3, r2, r1}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    EXPECT_EQ(EffectBillboardWithTrail::ComputeOffset(k.type, 2.0f, 4.0f), k.offset);
    // 2.99 truncates to the same seed 2, so the offset is identical.
    EXPECT_EQ(EffectBillboardWithTrail::ComputeOffset(k.type, 2.99f, 4.0f), k.offset);
  }
  // Phase 3 seeds with 3 and gives another first draw.
  EXPECT_NE(EffectBillboardWithTrail::ComputeOffset(7, 3.0f, 4.0f).X, r1);
  // Phases in (-1, 1) all seed 0.
  EXPECT_EQ(EffectBillboardWithTrail::ComputeOffset(13, -0.9f, 4.0f),
            EffectBillboardWithTrail::ComputeOffset(13, 0.9f, 4.0f));
  // Phases beyond the integer range seed from its end rather than an undefined conversion.
  EXPECT_TRUE(std::isfinite(EffectBillboardWithTrail::ComputeOffset(13, NAN, 4.0f).X));
}

TEST(EffectBillboardWithTrail, QuadsAtTheOriginOrEachDistinctVertexRebuiltOnAModeChange) {
  Pointer<TriMesh> cube = MakeFacetedCube(1.0f);
  Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
  ASSERT_TRUE(cube->AttachEffectState(effect.Get()));
  // No quads exist until the first Fill.
  EXPECT_FALSE(effect->HasQuads());
  ASSERT_TRUE(effect->Fill(kTrailIdentity));
  // Mode 0 builds one quad at the origin. The default corners at ±2.5 show a 5 x 5 size.
  ASSERT_EQ(effect->GetQuads().size(), 4u);
  // One 5 x 5 quad about the origin, in texture order.
  ExpectVectorNear(QuadPosition(effect->GetQuads()[0]), {-2.5f, -2.5f, 0}, 1e-6f);
  ExpectVectorNear(QuadPosition(effect->GetQuads()[1]), {2.5f, -2.5f, 0}, 1e-6f);
  ExpectVectorNear(QuadPosition(effect->GetQuads()[2]), {2.5f, 2.5f, 0}, 1e-6f);
  ExpectVectorNear(QuadPosition(effect->GetQuads()[3]), {-2.5f, 2.5f, 0}, 1e-6f);
  EXPECT_FLOAT_EQ(effect->GetQuads()[0].NZ, 1.0f);

  // Key 10240 addresses EmitterMode itself, so writing through the pointer changes the field.
  auto* mode = static_cast<int32_t*>(effect->GetKeyedValue(10240));
  ASSERT_EQ(mode, &effect->EmitterMode);
  *mode = 1;
  // The emitter count changes only when Fill runs. The faceted cube's repeated corners collapse to
  // 8 distinct emitters, giving 8 quads of 4 vertices, which is 32.
  EXPECT_EQ(effect->GetEmitterCount(), 1);
  ASSERT_TRUE(effect->Fill(kTrailIdentity));
  EXPECT_EQ(effect->GetEmitterCount(), 8);
  EXPECT_EQ(effect->GetQuads().size(), 32u);
  // Another mode keeps the emitters built before.
  effect->EmitterMode = 7;
  // Mode 7 is not a rebuilding mode, so the 8 emitters from mode 1 remain.
  ASSERT_TRUE(effect->Fill(kTrailIdentity));
  EXPECT_EQ(effect->GetEmitterCount(), 8);

  // Rotation 90 with size 10 x 2: 2 wide along right, 10 high along up.
  effect->EmitterMode = 0;
  effect->SizeX = 10.0f;
  effect->SizeY = 2.0f;
  effect->Rotation = 90.0f;
  ASSERT_TRUE(effect->Fill(kTrailIdentity));
  // Vertex 2 minus vertex 0 spans the quad's diagonal. After the 90° turn its extents are 2 across
  // and 10 up, the swap of SizeX and SizeY.
  const Vector3f across =
      Vector3f::Subtract(QuadPosition(effect->GetQuads()[2]), QuadPosition(effect->GetQuads()[0]));
  EXPECT_NEAR(std::fabs(across.X), 2.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(across.Y), 10.0f, 1e-5f);

  // Without a mesh target nothing is filled.
  Pointer<Node> node = new Node();
  Pointer<EffectBillboardWithTrail> on_node = new EffectBillboardWithTrail();
  on_node->SetTarget(node.Get());
  // A Node target gives Fill nothing to read, so it fails and leaves both quads and trail empty.
  EXPECT_FALSE(on_node->Fill(kTrailIdentity));
  EXPECT_FALSE(on_node->HasQuads());
  EXPECT_TRUE(Sample(*on_node).empty());
}

TEST(EffectBillboardWithTrail, UpdatesAreIgnoredOnlyWhileTheTrailIsSampled) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectBillboardWithTrail> effect = new EffectBillboardWithTrail();
  ASSERT_TRUE(mesh->AttachEffectState(effect.Get()));
  // The world-state pass reaches the attached effect and sets its time to 2.
  mesh->UpdateWorldState(2.0f);
  EXPECT_FLOAT_EQ(effect->GetTime(), 2.0f);
  // The samples pass over the target at earlier times; its effect keeps the frame's.
  ASSERT_TRUE(effect->Fill(kTrailIdentity));
  // The default trail gives 5 segments for one emitter. Sampling restores the effect's time to 2
  // afterwards and clears IsSampling, so the later Update(3) is applied.
  EXPECT_EQ(Sample(*effect).size(), 5u);
  EXPECT_FLOAT_EQ(effect->GetTime(), 2.0f);
  EXPECT_FALSE(effect->IsSampling());
  EXPECT_TRUE(effect->Update(3.0f));
  EXPECT_FLOAT_EQ(effect->GetTime(), 3.0f);

  // A zero or negative TrailCount yields no segments, not a failure.
  effect->TrailCount = 0;
  EXPECT_TRUE(Sample(*effect).empty());
  effect->TrailCount = -3;
  EXPECT_TRUE(Sample(*effect).empty());
}

// root -> slider (moves along x with time) -> mesh, and root -> a point set that a point
// controller moves up at one unit a second, adding to where it is; a particle controller sits
// on the mesh. The trail follows the slider back in time.
class EffectBillboardWithTrailTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = new Node();
    slider_ = new Node();
    mesh_ = MakePointMesh({{0, 0, 0}, {1, 0, 0}});
    // SetChild returns the child previously in that slot; null confirms the slot was empty.
    ASSERT_EQ(root_->SetChild(0, slider_.Get()).Get(), nullptr);
    ASSERT_EQ(slider_->SetChild(0, mesh_.Get()).Get(), nullptr);
    Pointer<SlideController> slide = new SlideController();
    slide->SetObject(slider_.Get());
    ASSERT_TRUE(slider_->SetControllers(slide.Get()));

    point_set_ = new Polypoint();
    ASSERT_EQ(root_->SetChild(1, point_set_.Get()).Get(), nullptr);
    points_ = new PointController();
    points_->SetObject(point_set_.Get());
    // The point controller adds one unit along y per second to wherever the point set already is.
    // This is the accumulation the sampling must not repeat.
    points_->SetMaxTime(100.0f);
    points_->SetSystemLinearSpeed(1.0f);
    points_->SetSystemLinearAxis({0, 1, 0});
    ASSERT_TRUE(point_set_->SetControllers(points_.Get()));
    particles_ = new ParticleController();
    particles_->SetObject(mesh_.Get());
    ASSERT_TRUE(mesh_->SetControllers(particles_.Get()));

    effect_ = new EffectBillboardWithTrail();
    ASSERT_TRUE(mesh_->AttachEffectState(effect_.Get()));
    // Four segments over a length of 2 step back 0.5 in time each.
    effect_->TrailCount = 4;
    effect_->TrailLength = 2.0f;
    // At time 2 the slider sits at x = 2 and the point set has moved once, to y = 2. Fill then
    // takes its emitters from the mesh.
    root_->UpdateWorldState(2.0f);
    root_->UpdateWorldBound();
    ASSERT_TRUE(effect_->Fill(kTrailIdentity));
  }

  Pointer<Node> root_;
  Pointer<Node> slider_;
  Pointer<TriMesh> mesh_;
  Pointer<Polypoint> point_set_;
  Pointer<PointController> points_;
  Pointer<ParticleController> particles_;
  Pointer<EffectBillboardWithTrail> effect_;
};

// Segment i runs from time 2 − 0.5i to 1.5 − 0.5i, with alpha 1 − i/4. For example, i = 3 runs
// from x = 0.5 to x = 0 with alpha 0.25.
TEST_F(EffectBillboardWithTrailTreeTest, SegmentsRunBackThroughTheWorldStateOfEarlierTimes) {
  const std::vector<EffectBillboardWithTrail::Segment> segments = Sample(*effect_);
  ASSERT_EQ(segments.size(), 4u);
  const float alphas[4] = {1.0f, 0.75f, 0.5f, 0.25f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The origin emitter follows the slider from x = 2 - 0.5 i to 1.5 - 0.5 i.
    ExpectVectorNear(segments[i].From, {2.0f - 0.5f * i, 0.0f, 0.0f}, 1e-5f);
    ExpectVectorNear(segments[i].To, {1.5f - 0.5f * i, 0.0f, 0.0f}, 1e-5f);
    EXPECT_FLOAT_EQ(segments[i].Alpha, alphas[i]);
  }
}

// After sampling, translations, controller activity, node times and world transforms must all
// match the frame at time 2.
TEST_F(EffectBillboardWithTrailTreeTest, LeavesTheTreeAtTheFramesTimeAndAccumulationUntouched) {
  // The frame has moved the point set once, by 2.
  const Vector3f moved = point_set_->GetLocalTranslate();
  ExpectVectorNear(moved, {0, 2, 0}, 1e-6f);
  const Matrix4f slider_world = slider_->GetWorldTransform();
  const Matrix4f mesh_world = mesh_->GetWorldTransform();
  Sample(*effect_);
  EXPECT_EQ(point_set_->GetLocalTranslate(), moved);
  EXPECT_TRUE(points_->IsActive());
  EXPECT_TRUE(particles_->IsActive());
  EXPECT_FLOAT_EQ(mesh_->GetTime(), 2.0f);
  EXPECT_FLOAT_EQ(slider_->GetTime(), 2.0f);
  EXPECT_FLOAT_EQ(root_->GetTime(), 2.0f);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(slider_->GetWorldTransform().m[r][c], slider_world.m[r][c]);
      EXPECT_FLOAT_EQ(mesh_->GetWorldTransform().m[r][c], mesh_world.m[r][c]);
    }
  }
  // A switched-off controller stays off.
  points_->SetActive(false);
  Sample(*effect_);
  EXPECT_FALSE(points_->IsActive());
  EXPECT_TRUE(particles_->IsActive());
  // The next frame accumulates once, as without the trail.
  points_->SetActive(true);
  // Updating at time 1 adds one unit, giving y = 3. Any accumulation left over from the samples
  // would show up as a larger y.
  root_->UpdateWorldState(1.0f);
  ExpectVectorNear(point_set_->GetLocalTranslate(), {0, 3, 0}, 1e-6f);
}

// After the object and effect parts come twelve fields taking 64 bytes beyond Object's size.
// Colour is three floats, so fourteen values are written. Keys 10240 to 10251 map to the fields in
// stream order; for example, 10244 is Colour and 10251 is Amplitude. Key 10252 lies past the last
// field and gives null.
TEST(EffectBillboardWithTrailRecord, ReadsTwelveFieldsAfterTheReferences) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectBillboardWithTrail", 0x10, "t", 0, 1, 0).EffectPart(0, 0);
  b.Int32(1).Float(2).Float(3).Float(4).Float(0.1f).Float(0.2f).Float(0.3f).Float(5);
  b.Int32(6).Float(7).Int32(8).Float(9).Float(10).Float(11);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* loaded = static_cast<EffectBillboardWithTrail*>(
      Object::CastTo(stream.GetTopLevel(0), EffectBillboardWithTrail::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->EmitterMode, 1);
  EXPECT_FLOAT_EQ(loaded->Rotation, 4.0f);
  EXPECT_FLOAT_EQ(loaded->Colour.B, 0.3f);
  EXPECT_FLOAT_EQ(loaded->LineWidth, 5.0f);
  EXPECT_EQ(loaded->TrailCount, 6);
  EXPECT_EQ(loaded->OffsetType, 8);
  EXPECT_FLOAT_EQ(loaded->Amplitude, 11.0f);
  EXPECT_EQ(loaded->GetEffectType(), 6);
  EXPECT_EQ(loaded->GetDiskSize(), loaded->Object::GetDiskSize() + 64);
  EXPECT_EQ(loaded->GetKeyedValue(10244), &loaded->Colour);
  EXPECT_EQ(loaded->GetKeyedValue(10251), &loaded->Amplitude);
  EXPECT_EQ(loaded->GetKeyedValue(10252), nullptr);
  EXPECT_TRUE(loaded->Initialize());
  // The text tree holds the class name with the object name in angle brackets, plus one child.
  std::unique_ptr<TextTree> tree = loaded->BuildTextTree(true);
  EXPECT_EQ(tree->GetStringCount(), 1);
  EXPECT_STREQ(tree->GetString(0), "ZelEffectBillboardWithTrail <t>");
  EXPECT_EQ(tree->GetChildCount(), 1);

  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectBillboardWithTrail> attached = new EffectBillboardWithTrail();
  ASSERT_TRUE(mesh->AttachEffectState(attached.Get()));
  // A non-default PhaseSpeed makes the round trip show that this field is written and read back.
  attached->PhaseSpeed = 3.5f;
  zel_test::ExpectRoundTrip({mesh.Get()});
}
