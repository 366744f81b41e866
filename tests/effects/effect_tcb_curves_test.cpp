// The TCB curve field and morph without a context: the seeded curve set and its layouts, when
// it is built and sampled again, the morph's choice and blend of curves, and their records.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/fading_strips.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "platform/system/crt_random.h"
#include "tests/effects/point_mesh.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::MakeFacetedCube;
using effects_test::MakePointMesh;
using zel_test::ExpectVectorNear;

namespace {

// Creates the effect and attaches it to the mesh, failing the test if the attach fails. Refresh
// does nothing useful without a mesh, as the unattached field at the end of BuildsOnShapeChanges
// shows.
template <class Effect>
Pointer<Effect> On(TriMesh& mesh) {
  Pointer<Effect> effect = new Effect();
  EXPECT_TRUE(mesh.AttachEffectState(effect.Get()));
  return effect;
}

// Corners in cube order: the 8 distinct positions of MakeFacetedCube(1), first appearance.
std::vector<Vector3f> CubePoints(TriMesh& cube, const TCBCurveSet& set) {
  // The set stores vertex indices; these are mapped to their positions in the cube.
  std::vector<Vector3f> points;
  for (int32_t v : set.GetPoints()) points.push_back(cube.GetVertices()[v]);
  return points;
}

}  // namespace

TEST(EffectTCBCurveField, FixedSeedGivesTheSameCurvesThroughTheDrawnKeys) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectTCBCurveField> field = On<EffectTCBCurveField>(*mesh);
  ASSERT_TRUE(field->Refresh());
  const TCBCurveSet& set = field->GetCurveSet();
  // The default parameters give 10 curves, each sampled 50 times.
  ASSERT_EQ(set.GetCurves().size(), 10u);
  ASSERT_EQ(set.GetSamples().size(), 10u);
  ASSERT_EQ(set.GetSamples()[0].size(), 50u);
  // The first key of curve 0 is the generator's first three numbers from seed 0, z first.
  platform::crt_srand(0);
  // Maps a rand value onto [-50, 50]: 0 gives -50 and 32767 gives 50.
  const float k = 1.0f / 32767.0f;
  float key[3];
  // The z axis is drawn first, then y, then x.
  for (int axis = 2; axis >= 0; --axis) {
    // The value is worked out in long double and rounded to float once, because EXPECT_EQ below
    // compares exactly.
    key[axis] = static_cast<float>(static_cast<long double>(platform::crt_rand()) * k * 100.0L -
                                   50.0L);
  }
  EXPECT_EQ(set.GetSamples()[0][0], (Vector3f{key[0], key[1], key[2]}));
  // The strip ends at the last key (its time about 1), every key within the box.
  const TCBCurve& curve = *set.GetCurves()[0];
  // The last of the 50 samples lies on key 8, the ninth and final key of curve 0.
  ExpectVectorNear(set.GetSamples()[0][49], curve.GetPoints()[8], 1e-3f);
  // Every key's x and z stay within the ±50 box.
  for (const auto& c : set.GetCurves()) {
    for (int j = 0; j <= 8; ++j) {
      EXPECT_LE(std::fabs(c->GetPoints()[j].X), 50.0f);
      EXPECT_LE(std::fabs(c->GetPoints()[j].Z), 50.0f);
    }
  }
  // The same seed gives the same samples, whatever drew from the generator before.
  const std::vector<Vector3f> recorded = {set.GetSamples()[3][0], set.GetSamples()[9][25]};
  // The twin shares the mesh and the default seed. The crt_rand draw in between must not change
  // its samples.
  Pointer<EffectTCBCurveField> twin = On<EffectTCBCurveField>(*mesh);
  platform::crt_rand();
  ASSERT_TRUE(twin->Refresh());
  EXPECT_EQ(twin->GetCurveSet().GetSamples()[3][0], recorded[0]);
  EXPECT_EQ(twin->GetCurveSet().GetSamples()[9][25], recorded[1]);
  // Changing the seed has to change sample 0 of curve 3.
  twin->Parameters.Seed = 1;
  ASSERT_TRUE(twin->Refresh());
  EXPECT_NE(twin->GetCurveSet().GetSamples()[3][0], recorded[0]);
}

TEST(EffectTCBCurveField, BuildsOnShapeChangesAndResamplesOnRangeChangesOnly) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectTCBCurveField> field = On<EffectTCBCurveField>(*mesh);
  ASSERT_TRUE(field->Refresh());
  // A second Refresh with nothing changed neither rebuilds nor resamples.
  ASSERT_TRUE(field->Refresh());
  EXPECT_EQ(field->GetCurveSet().GetBuildCount(), 1);
  EXPECT_EQ(field->GetCurveSet().GetSampleRunCount(), 1);
  const Vector3f middle = field->GetCurveSet().GetSamples()[0][0];
  // Changing only the start parameter resamples the curves (sample runs 2) but keeps the build
  // count at 1.
  field->Parameters.StartParameter = 0.5f;
  ASSERT_TRUE(field->Refresh());
  EXPECT_EQ(field->GetCurveSet().GetBuildCount(), 1);
  EXPECT_EQ(field->GetCurveSet().GetSampleRunCount(), 2);
  // The first sample now comes from curve 0 at parameter 0.5.
  EXPECT_EQ(field->GetCurveSet().GetSamples()[0][0],
            field->GetCurveSet().GetCurves()[0]->GetPosition(0.5f));
  EXPECT_NE(field->GetCurveSet().GetSamples()[0][0], middle);
  // A NaN always differs, so it builds again each time.
  field->Parameters.Tension = NAN;
  ASSERT_TRUE(field->Refresh());
  ASSERT_TRUE(field->Refresh());
  EXPECT_EQ(field->GetCurveSet().GetBuildCount(), 3);

  // Per the table: 2 segments, 0 curves, layout 4 and 1 << 30 segments build nothing; 3 segments
  // build 10 curves. A sample count of -5 still builds 10 curves but leaves their sample lists
  // empty, and a count of 1 gives one sample.
  const struct {
    int32_t segments;
    int32_t curves;
    int32_t layout;
    int32_t samples;
    size_t built;
    size_t sample_size;
  } cases[] = {{2, 10, 0, 50, 0, 0}, {3, 10, 0, 50, 10, 50}, {8, 0, 0, 50, 0, 0},
               {8, 10, 4, 50, 0, 0}, {8, 10, 0, -5, 10, 0},  {8, 10, 0, 1, 10, 1},
               {1 << 30, 10, 0, 50, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.segments);
    SCOPED_TRACE(c.samples);
    // Tension is put back from NaN, so only the row's own fields decide each build.
    field->Parameters.Tension = 0.0f;
    field->Parameters.SegmentCount = c.segments;
    field->Parameters.CurveCount = c.curves;
    field->Parameters.Layout = c.layout;
    field->Parameters.SampleCount = c.samples;
    ASSERT_TRUE(field->Refresh());
    ASSERT_EQ(field->GetCurveSet().GetCurves().size(), c.built);
    // Sample sizes are checked only where curves exist.
    if (c.built > 0) {
      EXPECT_EQ(field->GetCurveSet().GetSamples()[0].size(), c.sample_size);
    }
  }
  // Layouts between points without points build nothing; without a mesh nothing is done.
  Pointer<TriMesh> empty = MakePointMesh({});
  Pointer<EffectTCBCurveField> on_empty = On<EffectTCBCurveField>(*empty);
  on_empty->Parameters.Layout = 3;
  ASSERT_TRUE(on_empty->Refresh());
  EXPECT_TRUE(on_empty->GetCurveSet().GetCurves().empty());
  // This field is never attached, so Refresh returns false.
  Pointer<EffectTCBCurveField> loose = new EffectTCBCurveField();
  EXPECT_FALSE(loose->Refresh());
}

TEST(EffectTCBCurveField, LayoutsBetweenPointsAndTheGrowingBox) {
  Pointer<TriMesh> cube = MakeFacetedCube(1.0f);
  Pointer<EffectTCBCurveField> field = On<EffectTCBCurveField>(*cube);
  // With layout 2, every curve runs from the set's point 2 to its point 3.
  field->Parameters.Layout = 2;
  ASSERT_TRUE(field->Refresh());
  const TCBCurveSet& set = field->GetCurveSet();
  const std::vector<Vector3f> points = CubePoints(*cube, set);
  ASSERT_EQ(points.size(), 8u);
  for (const auto& c : set.GetCurves()) {
    EXPECT_EQ(c->GetPoints()[0], points[2]);
    EXPECT_EQ(c->GetPoints()[8], points[3]);
  }
  field->Parameters.Layout = 3;
  ASSERT_TRUE(field->Refresh());
  // With layout 3, curve i runs from point i mod 8 to point (i+1) mod 8. Curve 7 joins 7 to 0, and
  // curve 9 joins 1 to 2.
  EXPECT_EQ(set.GetCurves()[7]->GetPoints()[0], points[7]);
  EXPECT_EQ(set.GetCurves()[7]->GetPoints()[8], points[0]);
  EXPECT_EQ(set.GetCurves()[9]->GetPoints()[0], points[1]);
  EXPECT_EQ(set.GetCurves()[9]->GetPoints()[8], points[2]);
  field->Parameters.Layout = 1;
  ASSERT_TRUE(field->Refresh());
  // With layout 1, every curve starts at (0,0,0).
  for (const auto& c : set.GetCurves()) EXPECT_EQ(c->GetPoints()[0], (Vector3f{0, 0, 0}));
}

TEST(FadingStrips, AlphasCountDownFromOpaque) {
  // Alpha i is 1 − i/n. With n = 50, index 1 gives 0.98 and index 49 gives 0.02; n = 0 gives no
  // alphas.
  const std::vector<float> alphas = FadingAlphas(50);
  ASSERT_EQ(alphas.size(), 50u);
  EXPECT_FLOAT_EQ(alphas[0], 1.0f);
  EXPECT_NEAR(alphas[1], 0.98f, 1e-6f);
  EXPECT_NEAR(alphas[49], 0.02f, 1e-5f);
  EXPECT_TRUE(FadingAlphas(0).empty());
}

TEST(EffectTCBCurveMorph, BlendsTheTwoCurvesItsPositionSelects) {
  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectTCBCurveMorph> morph = On<EffectTCBCurveMorph>(*mesh);
  ASSERT_TRUE(morph->Refresh());
  const auto& samples = morph->GetCurveSet().GetSamples();
  const struct {
    float position;
    int first;
    int second;
    float weight;
  } cases[] = {{0.0f, 0, 1, 0.0f},  {2.5f, 2, 3, 0.5f},   {9.5f, 9, 0, 0.5f},
               {12.25f, 2, 3, 0.25f}, {-0.5f, 5, 6, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    morph->MorphPosition = c.position;
    const std::vector<Vector3f> strip = morph->BlendedStrip();
    ASSERT_EQ(strip.size(), 50u);
    // The first sample and one interior sample are checked for each position.
    for (size_t s : {size_t{0}, size_t{31}}) {
      const Vector3f& a = samples[c.first][s];
      const Vector3f& b = samples[c.second][s];
      ExpectVectorNear(strip[s], Vector3f::Add(Vector3f::Scale(a, 1.0f - c.weight),
                                               Vector3f::Scale(b, c.weight)), 1e-4f);
    }
  }
  // Blending at several positions reuses the stored samples, without rebuilding or resampling.
  EXPECT_EQ(morph->GetCurveSet().GetBuildCount(), 1);
  EXPECT_EQ(morph->GetCurveSet().GetSampleRunCount(), 1);
  // The same fields and seed build the same curves as the field.
  Pointer<EffectTCBCurveField> field = On<EffectTCBCurveField>(*mesh);
  ASSERT_TRUE(field->Refresh());
  // The same default fields and seed give the field exactly the morph's samples.
  EXPECT_EQ(field->GetCurveSet().GetSamples()[4][17], samples[4][17]);
  // One curve is drawn whatever the position; none gives no strip.
  morph->Parameters.CurveCount = 1;
  morph->MorphPosition = 3.75f;
  ASSERT_TRUE(morph->Refresh());
  // With one curve the strip is curve 0's samples whatever the position, and a NaN position still
  // gives 50 samples.
  EXPECT_EQ(morph->BlendedStrip(), morph->GetCurveSet().GetSamples()[0]);
  morph->MorphPosition = NAN;
  EXPECT_EQ(morph->BlendedStrip().size(), 50u);
  morph->Parameters.CurveCount = 0;
  ASSERT_TRUE(morph->Refresh());
  // With no curves the strip is empty.
  EXPECT_TRUE(morph->BlendedStrip().empty());
}

TEST(EffectTCBCurveRecords, ReadTheirFieldsAndRoundTrip) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectTCBCurveField", 0x10, "f", 0, 1, 0).EffectPart(0, 0);
  // Fourteen words: Layout 1, two int32s, a box of 10, 20, 30 (BoxSizeZ is 30), three floats, Seed
  // 77, one more int32, then three floats ending with LineWidth 2.
  b.Int32(1).Int32(4).Int32(5).Float(10).Float(20).Float(30).Float(0.1f).Float(0.2f);
  b.Float(0.3f).Int32(77).Int32(9).Float(0.25f).Float(0.75f).Float(2);
  b.TopLevel();
  b.ObjectPart("ZelEffectTCBCurveMorph", 0x11, "m", 0, 1, 0).EffectPart(0, 0);
  b.Int32(3).Int32(4).Int32(5).Float(10).Float(20).Float(30).Float(0.1f).Float(0.2f);
  // The morph record repeats the field's words and adds MorphPosition 6.5. That one extra float is
  // why its disk size is 68 rather than 64.
  b.Float(0.3f).Int32(77).Int32(9).Float(0.25f).Float(0.75f).Float(2).Float(6.5f);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* field = static_cast<EffectTCBCurveField*>(
      Object::CastTo(stream.GetTopLevel(0), EffectTCBCurveField::TYPE));
  auto* morph = static_cast<EffectTCBCurveMorph*>(
      Object::CastTo(stream.GetTopLevel(1), EffectTCBCurveMorph::TYPE));
  ASSERT_NE(field, nullptr);
  ASSERT_NE(morph, nullptr);
  EXPECT_EQ(field->Parameters.Layout, 1);
  EXPECT_FLOAT_EQ(field->Parameters.BoxSizeZ, 30.0f);
  EXPECT_EQ(field->Parameters.Seed, 77);
  EXPECT_FLOAT_EQ(field->Parameters.LineWidth, 2.0f);
  EXPECT_EQ(morph->Parameters.Layout, 3);
  EXPECT_FLOAT_EQ(morph->MorphPosition, 6.5f);
  EXPECT_EQ(field->GetEffectType(), 7);
  EXPECT_EQ(morph->GetEffectType(), 8);
  EXPECT_EQ(field->GetDiskSize(), field->Object::GetDiskSize() + 64);
  EXPECT_EQ(morph->GetDiskSize(), morph->Object::GetDiskSize() + 68);
  // The field's keys end at 10253 (LineWidth); only the morph has 10254, for MorphPosition.
  EXPECT_EQ(field->GetKeyedValue(10249), &field->Parameters.Seed);
  EXPECT_EQ(field->GetKeyedValue(10253), &field->Parameters.LineWidth);
  EXPECT_EQ(field->GetKeyedValue(10254), nullptr);
  EXPECT_EQ(morph->GetKeyedValue(10254), &morph->MorphPosition);
  // The field's text tree holds only its header line.
  EXPECT_EQ(field->BuildTextTree(true)->GetStringCount(), 1);
  EXPECT_STREQ(morph->BuildTextTree(true)->GetString(0), "ZelEffectTCBCurveMorph <m>");

  Pointer<TriMesh> mesh = MakePointMesh({{0, 0, 0}});
  Pointer<EffectTCBCurveField> a = On<EffectTCBCurveField>(*mesh);
  Pointer<EffectTCBCurveMorph> c = On<EffectTCBCurveMorph>(*mesh);
  // Values different from the defaults go through the save of the mesh along with both attached
  // effects.
  a->Parameters.Bias = 0.5f;
  c->MorphPosition = 1.5f;
  zel_test::ExpectRoundTrip({mesh.Get()});
}
