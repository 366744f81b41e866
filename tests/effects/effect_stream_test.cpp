// The stream effect without a context: its seed, the flares it generates from it, the tracks it
// samples along the stream, its bounds, and its record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/effects/effect_stream.h"
#include "engine/effects/view_axes.h"
#include "engine/foundation/keyed_value.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "platform/system/crt_random.h"
#include "runtime/fill_weigher.h"
#include "runtime/screen_fill.h"
#include "tests/effects/sampling_track_controller.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"

using namespace zel;
using effects_test::SamplingTrackController;
using zel_test::ExpectVectorNear;

namespace {

// The identity matrix serves as the modelview for Generate and as both matrices of kScreen. With
// it the flares' right and up axes are x and y, which is what the corner checks below rely on.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const ColorRGB kWhite{1.0f, 1.0f, 1.0f};
// Outside a frame the flares' fill is not counted: any view will do.
const FillWeigherC kScreen(ScreenFillC(kIdentity, kIdentity, 16, 16));

// Each test starts from a fresh node and stream with a fixed seed, so the expected flares depend
// neither on test order nor on how far the shared generator has advanced.
class EffectStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node_ = new Node();
    stream_ = new EffectStream();
    stream_->SetTarget(node_.Get());
    stream_->SetSeed(41);
    // Two threads of two flares each give the four flares listed in
    // FixedSeedGivesTheSameFlaresEveryTime.
    stream_->FlareCount = 2;
    stream_->ThreadCount = 2;
    // A size of 2 puts each corner one unit from the centre along right and up, which is the ±1
    // used in the corner checks.
    stream_->SizeX = 2.0f;
    stream_->SizeY = 2.0f;
  }

  // Collects the flares through the callback in the order they are emitted: thread by thread, then
  // flare by flare.
  std::vector<EffectStream::Flare> Generate(const float* modelview = kIdentity) {
    std::vector<EffectStream::Flare> flares;
    // Only the axes taken from the modelview decide where the corners go; kScreen only weighs fill
    // and does not count outside a frame.
    stream_->GenerateFlares(ViewAxes::FromModelview(modelview), kScreen, kWhite,
                            [&](const EffectStream::Flare& f) { flares.push_back(f); });
    return flares;
  }

  // The corners sit at the centre ± half size along right and up, so their mean is the flare
  // centre.
  static Vector3f Centre(const EffectStream::Flare& flare) {
    Vector3f sum;
    for (const Vector3f& c : flare.Corners) sum = Vector3f::Add(sum, c);
    return Vector3f::Scale(sum, 0.25f);
  }

  Pointer<Node> node_;
  Pointer<EffectStream> stream_;
};

}  // namespace

// srand(1) resets the shared generator, and each constructor takes one value from it. The three
// seeds therefore follow construction order, not the order in which objects are later used.
TEST(EffectStreamSeed, IsDrawnFromTheSharedGeneratorInConstructionOrder) {
  platform::crt_srand(1);
  Pointer<EffectStream> first = new EffectStream();
  Pointer<EffectStream> second = new EffectStream();
  Pointer<EffectStream> third = new EffectStream();
  EXPECT_EQ(first->GetSeed(), 41);
  EXPECT_EQ(second->GetSeed(), 18467);
  EXPECT_EQ(third->GetSeed(), 6334);
}

TEST_F(EffectStreamTest, FixedSeedGivesTheSameFlaresEveryTime) {
  // Thread by thread, flare by flare; time 0, radius 10, length 100.
  const Vector3f centres[4] = {{-10.27976f, 4.68450f, -0.29000f},
                               {-5.92860f, -7.47938f, 27.02000f},
                               {-5.65805f, -2.54778f, 97.85000f},
                               {-3.52945f, 8.87182f, 91.26000f}};
  // With 2 threads × 2 flares the result holds four flares, in the same order as centres[].
  std::vector<EffectStream::Flare> flares = Generate();
  ASSERT_EQ(flares.size(), 4u);
  for (size_t i = 0; i < flares.size(); ++i) {
    SCOPED_TRACE(i);
    const Vector3f c = Centre(flares[i]);
    ExpectVectorNear(c, centres[i], 1e-3f);
    // Quads face the view: corners one half size along right and up, in texture order.
    ExpectVectorNear(flares[i].Corners[0], {c.X - 1, c.Y - 1, c.Z}, 1e-4f);
    ExpectVectorNear(flares[i].Corners[1], {c.X + 1, c.Y - 1, c.Z}, 1e-4f);
    ExpectVectorNear(flares[i].Corners[2], {c.X + 1, c.Y + 1, c.Z}, 1e-4f);
    ExpectVectorNear(flares[i].Corners[3], {c.X - 1, c.Y + 1, c.Z}, 1e-4f);
    // With a white base colour, the red channel and the alpha come out as 1 here.
    EXPECT_FLOAT_EQ(flares[i].Colour[0], 1.0f);
    EXPECT_FLOAT_EQ(flares[i].Colour[3], 1.0f);
  }
  // Whatever drew from the generator in between, the seed gives the same pattern again.
  platform::crt_rand();
  // The flares are rebuilt from the stored seed, so the extra crt_rand draw above does not shift
  // them. The comparison is exact, not approximate.
  std::vector<EffectStream::Flare> again = Generate();
  ASSERT_EQ(again.size(), flares.size());
  for (size_t i = 0; i < flares.size(); ++i) {
    EXPECT_EQ(Centre(again[i]), Centre(flares[i]));
  }
  // 18467 is just a different seed; the first centre has to move.
  stream_->SetSeed(18467);
  EXPECT_NE(Centre(Generate()[0]), Centre(flares[0]));
}

TEST_F(EffectStreamTest, FacesARotatedViewAndRollsByTheAngle) {
  // A view turned a quarter about y: the camera's right axis is the target's -z.
  const float turned[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
  // With this matrix the right axis is (0,0,-1), so corner 1 minus corner 0 is 2 × right =
  // (0,0,-2), while up stays +y.
  EffectStream::Flare flare = Generate(turned)[0];
  Vector3f c = Centre(flare);
  ExpectVectorNear(Vector3f::Subtract(flare.Corners[1], flare.Corners[0]), {0, 0, -2}, 1e-4f);
  ExpectVectorNear(Vector3f::Subtract(flare.Corners[3], flare.Corners[0]), {0, 2, 0}, 1e-4f);

  // Angle 90 swaps the roles of right and up.
  stream_->Angle = 90.0f;
  // This is back on the identity view, but now with Angle 90.
  flare = Generate()[0];
  c = Centre(flare);
  // Each corner offset turns 90° counter-clockwise in the view plane. The lower-left offset
  // (-1,-1) becomes (1,-1), and the lower-right (1,-1) becomes (1,1).
  ExpectVectorNear(Vector3f::Subtract(flare.Corners[0], c), {1, -1, 0}, 1e-4f);
  ExpectVectorNear(Vector3f::Subtract(flare.Corners[1], c), {1, 1, 0}, 1e-4f);
}

TEST_F(EffectStreamTest, TimeMovesTheFlaresOnlyThroughItsScaleAndShift) {
  const Vector3f at_rest = Centre(Generate()[0]);
  // Update reports success and records the time that GetLastUpdateTime returns.
  EXPECT_TRUE(stream_->Update(2.0f));
  EXPECT_FLOAT_EQ(stream_->GetLastUpdateTime(), 2.0f);
  EXPECT_NE(Centre(Generate()[0]), at_rest);
  // With TimeScale 0 the stored time of 2 s adds nothing, so the centre matches the at-rest one
  // exactly.
  stream_->TimeScale = 0.0f;
  EXPECT_EQ(Centre(Generate()[0]), at_rest);
  // A time far beyond any stream still wraps the flares onto it.
  stream_->TimeScale = 1.0f;
  // 1e30 is far beyond the stream length. Every flare still has to land at a finite z, not at inf
  // or NaN.
  stream_->Update(1e30f);
  for (const EffectStream::Flare& f : Generate()) {
    EXPECT_TRUE(std::isfinite(Centre(f).Z));
  }
}

TEST_F(EffectStreamTest, SamplesTracksOnTheFlareScalesAndColourAlongTheStream) {
  // One thread of 20 flares spreads the samples along the stream's length. Updating to 0.37 s
  // moves them off their rest positions.
  stream_->ThreadCount = 1;
  stream_->FlareCount = 20;
  stream_->Update(0.37f);
  // Width scale and colour tracks over 0 to 2 s; a track on the radius is not sampled per flare.
  Pointer<SamplingTrackController> width = new SamplingTrackController(10250, 0.0f, 2.0f);
  Pointer<SamplingTrackController> colour = new SamplingTrackController(10253, 0.0f, 2.0f);
  Pointer<SamplingTrackController> radius = new SamplingTrackController(10245, 0.0f, 2.0f);
  width->SetObject(stream_.Get());
  colour->SetObject(stream_.Get());
  radius->SetObject(stream_.Get());
  // The controllers form a chain through SetNext, and SetControllers receives only its head.
  ASSERT_TRUE(width->SetNext(colour.Get()));
  ASSERT_TRUE(colour->SetNext(radius.Get()));
  ASSERT_TRUE(stream_->SetControllers(width.Get()));

  // This is the z where the test takes the stream to start. With Radius 10 it is -0.3, just below
  // the first flare's z of -0.29 in FixedSeedGivesTheSameFlaresEveryTime.
  const float origin_z = -3.0f * stream_->Radius * 0.01f;
  for (const EffectStream::Flare& flare : Generate()) {
    const Vector3f c = Centre(flare);
    // Fraction along the stream, clamped to [0, 1]. For example, z 49.7 with Length 100 gives f =
    // 0.5.
    const float f = std::clamp((c.Z - origin_z) / stream_->Length, 0.0f, 1.0f);
    // The test expects each track to give 2·f at fraction f, so f = 0.5 samples 1.0.
    const float sampled = 2.0f * f;
    // Half size 1 times the sampled width scale; the height keeps its scale of 1.
    EXPECT_NEAR(flare.Corners[1].X - flare.Corners[0].X, 2.0f * sampled, 1e-3f);
    EXPECT_NEAR(flare.Corners[3].Y - flare.Corners[0].Y, 2.0f, 1e-4f);
    // Red and blue follow the colour track; green is not checked.
    EXPECT_NEAR(flare.Colour[0], sampled, 1e-4f);
    EXPECT_NEAR(flare.Colour[2], sampled, 1e-4f);
    EXPECT_FLOAT_EQ(flare.Colour[3], 1.0f);
  }
  // The track on key 10245 changes nothing here: Radius keeps its value of 10.
  EXPECT_FLOAT_EQ(stream_->Radius, 10.0f);
}

TEST_F(EffectStreamTest, DrawsNothingWithoutLengthOrSpatialTargetAndBoundsItsCounts) {
  struct Row {
    const char* name;
    float length;
    int32_t threads;
    int32_t flares;
    size_t expected;
  };
  // Each flare count is threads × flares, with threads capped at 16 (40 × 1 gives 16). A negative
  // count gives none. Length -100 still draws 3, a magnitude below 0.01 draws nothing, and exactly
  // 0.01 draws.
  const Row rows[] = {
      {"two by two", 100.0f, 2, 2, 4},
      {"at most sixteen threads", 100.0f, 40, 1, 16},
      {"negative thread count", 100.0f, -3, 5, 0},
      {"negative flare count", 100.0f, 2, -1, 0},
      {"negative length", -100.0f, 1, 3, 3},
      {"no length", 0.0f, 2, 2, 0},
      {"length below 0.01", 0.005f, 2, 2, 0},
      {"negative length below 0.01", -0.009f, 2, 2, 0},
      {"length of 0.01", 0.01f, 1, 2, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    stream_->Length = row.length;
    stream_->ThreadCount = row.threads;
    stream_->FlareCount = row.flares;
    EXPECT_EQ(Generate().size(), row.expected);
  }
  // Without drawing anything, the draw answers false and touches no OpenGL state (no context).
  stream_->Length = 0.0f;
  // Draw returns false before it reaches any OpenGL call, which is why it can run here with no
  // context.
  EXPECT_FALSE(stream_->Draw());
  stream_->Length = 100.0f;
  Pointer<EffectStream> foreign = new EffectStream();
  // Another EffectStream is not a spatial target, so CanDraw refuses it.
  stream_->SetTarget(foreign.Get());
  EXPECT_FALSE(stream_->CanDraw());
  EXPECT_FALSE(stream_->Draw());
  stream_->SetTarget(nullptr);
  EXPECT_FALSE(stream_->Draw());
  // Without a target, GenerateFlares emits nothing at all.
  EXPECT_TRUE(Generate().empty());
}

TEST_F(EffectStreamTest, DrawsAtMostTheStatedNumberOfFlaresAThread) {
  // A stored count of a million a thread: the threads draw as many flares as the cap, and the
  // count keeps its value.
  stream_->ThreadCount = 2;
  stream_->FlareCount = 1000000;
  int64_t flares = 0;
  // Counting rather than storing keeps up to 2 × MAX_FLARES flares out of memory.
  stream_->GenerateFlares(ViewAxes::FromModelview(kIdentity), kScreen, kWhite,
                          [&](const EffectStream::Flare&) { ++flares; });
  EXPECT_EQ(flares, 2 * EffectStream::MAX_FLARES);
  // The cap applies only while generating; the stored FlareCount keeps its value.
  EXPECT_EQ(stream_->FlareCount, 1000000);
  // Up to the cap every flare is drawn, the first ones as before.
  stream_->FlareCount = 3;
  const std::vector<EffectStream::Flare> three = Generate();
  stream_->FlareCount = EffectStream::MAX_FLARES;
  const std::vector<EffectStream::Flare> all = Generate();
  ASSERT_EQ(all.size(), static_cast<size_t>(2 * EffectStream::MAX_FLARES));
  // With 2 threads, all[2] and three[2] are both flare 2 of thread 0. Raising the count does not
  // change the flares that come earlier.
  ExpectVectorNear(Centre(all[0]), Centre(three[0]));
  ExpectVectorNear(Centre(all[2]), Centre(three[2]));
}

TEST(EffectStreamRecord, ReadsSeventeenParameterWordsAfterTheReferences) {
  zel_test::StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelEffectStream", 0x10, "s", 0, 1, 0).EffectPart(0x20, 0);
  // Seventeen four-byte words follow the references: FlareCount 7 is first, Length 50 fifth,
  // ThreadCount 5 seventh, TimeShift 10 tenth, SpreadScale 13 thirteenth, then Colour in three
  // words and Alpha last.
  b.Int32(7).Float(2).Float(3).Float(4).Float(50).Float(6).Int32(5).Float(8).Float(9).Float(10);
  b.Float(11).Float(12).Float(13).Float(0.1f).Float(0.2f).Float(0.3f).Float(0.5f);
  // The node is stored under 0x20, the same id that EffectPart names, so the target resolves to
  // it.
  zel_test::NodeRecord(b, "ZelNode", 0x20, {});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* loaded =
      static_cast<EffectStream*>(Object::CastTo(stream.GetTopLevel(0), EffectStream::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(Object::DerivesFrom(loaded->GetTarget(), Node::TYPE));
  EXPECT_EQ(loaded->FlareCount, 7);
  EXPECT_FLOAT_EQ(loaded->Length, 50.0f);
  EXPECT_EQ(loaded->ThreadCount, 5);
  EXPECT_FLOAT_EQ(loaded->TimeShift, 10.0f);
  EXPECT_FLOAT_EQ(loaded->SpreadScale, 13.0f);
  EXPECT_FLOAT_EQ(loaded->Colour.G, 0.2f);
  EXPECT_FLOAT_EQ(loaded->Alpha, 0.5f);
  EXPECT_EQ(loaded->GetEffectType(), 2);
  // The 17 words account for 68 of the 76 bytes above Object's size.
  EXPECT_EQ(loaded->GetDiskSize(), loaded->Object::GetDiskSize() + 76);
  EXPECT_EQ(loaded->GetMemorySize(), 152 + 2);
  EXPECT_TRUE(loaded->Initialize());

  loaded->SetName("saved");
  // The name is set before the round trip so the saved record carries one.
  zel_test::ExpectRoundTrip({loaded});
}

TEST(EffectStreamRecord, KeysItsParametersAndPrintsTheFirstTen) {
  Pointer<EffectStream> effect = new EffectStream();
  // Keys run consecutively from 10240 (FlareCount) to 10254 (Alpha). 10255 lies past the end and
  // gives nullptr.
  EXPECT_EQ(effect->GetKeyedValue(10240), &effect->FlareCount);
  EXPECT_EQ(effect->GetKeyedValue(10249), &effect->TimeShift);
  EXPECT_EQ(effect->GetKeyedValue(10250), &effect->WidthScale);
  // Colour is keyed as floats 12 bytes wide, which is three components.
  EXPECT_TRUE(effect->DescribeKeyedValue(10253).Fits(KeyedValueType::FLOAT, 12));
  EXPECT_EQ(effect->GetKeyedValue(10253), &effect->Colour);
  EXPECT_EQ(effect->GetKeyedValue(10254), &effect->Alpha);
  EXPECT_EQ(effect->GetKeyedValue(10255), nullptr);

  effect->SetName("s");
  std::unique_ptr<TextTree> tree = effect->BuildTextTree(true);
  // The tree holds a header line plus one line for each of the first ten parameters. The values
  // printed are the defaults: 100 flares, 8 threads, time shift 0.
  ASSERT_EQ(tree->GetStringCount(), 11);
  EXPECT_STREQ(tree->GetString(0), "ZelEffectStream <s>");
  EXPECT_STREQ(tree->GetString(1), "flares = 100");
  EXPECT_STREQ(tree->GetString(2), "speed = 20.000000");
  EXPECT_STREQ(tree->GetString(7), "threads = 8");
  EXPECT_STREQ(tree->GetString(10), "time shift = 0.000000");
  EXPECT_EQ(tree->GetChildCount(), 1);
}
