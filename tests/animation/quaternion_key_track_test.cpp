#include "engine/animation/quaternion_key_track.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "runtime/chunk_reader.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"

namespace zel {
namespace {

const Quaternion kTurnZ = Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1));
const Quaternion kTurnX = Quaternion::FromAxisAngle(1.0f, Vector3f(1, 0, 0));

void ExpectSame(const Quaternion& a, const Quaternion& b, float tolerance = 1e-6f) {
  EXPECT_NEAR(a.W, b.W, tolerance);
  EXPECT_NEAR(a.X, b.X, tolerance);
  EXPECT_NEAR(a.Y, b.Y, tolerance);
  EXPECT_NEAR(a.Z, b.Z, tolerance);
}

Quaternion SampleAt(const QuaternionKeyTrack& track, int32_t t) {
  Quaternion q;
  return track.Sample(q, t);
}

void AddKey(QuaternionKeyTrack& track, int32_t time, const Quaternion& value) {
  QuaternionTrackKey* key = track.AddKey();
  key->SetTime(time);
  key->SetValue(value);
}

// Keys at 0 and 100 (identity, quarter turn about Z), built as the owner builds a track.
void Build(QuaternionKeyTrack& track, int32_t mode) {
  track.SetBeforeMode(mode);
  track.SetAfterMode(mode);
  AddKey(track, 100, kTurnZ);
  AddKey(track, 0, Quaternion::IDENTITY);
  track.SortKeys();
  track.ComputeTangents();
}

TEST(QuaternionKeyTrack, EmptyTrackIsAHalfTurnAboutZAndOneKeyItsValue) {
  QuaternionKeyTrack empty(QuaternionKeyTrack::TYPE_SMOOTH);
  empty.ComputeTangents();
  for (int32_t t : {INT32_MIN, -5, 0, 7, INT32_MAX}) {
    EXPECT_EQ(SampleAt(empty, t), Quaternion(0, 0, 0, 1)) << t;
  }
  QuaternionKeyTrack single(QuaternionKeyTrack::TYPE_SMOOTH);
  AddKey(single, 40, kTurnX);
  single.ComputeTangents();
  for (int32_t t : {-100, 40, 1000}) EXPECT_EQ(SampleAt(single, t), kTurnX) << t;
}

TEST(QuaternionKeyTrack, RepeatModesWrapIntoTheKeyRange) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
  Build(track, QuaternionKeyTrack::MODE_REPEAT);
  EXPECT_EQ(SampleAt(track, 250), SampleAt(track, 50));
  EXPECT_EQ(SampleAt(track, -30), SampleAt(track, 70));
  EXPECT_EQ(SampleAt(track, -100), kTurnZ);
  EXPECT_EQ(SampleAt(track, 100), Quaternion::IDENTITY);
}

TEST(QuaternionKeyTrack, HoldModesGiveTheEndValuesExactly) {
  for (int32_t mode : {0, 1, 7}) {
    QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
    Build(track, mode);
    EXPECT_EQ(SampleAt(track, -50), Quaternion::IDENTITY) << mode;
    EXPECT_EQ(SampleAt(track, 0), Quaternion::IDENTITY) << mode;
    EXPECT_EQ(SampleAt(track, 100), kTurnZ) << mode;
    EXPECT_EQ(SampleAt(track, 5000), kTurnZ) << mode;
  }
}

TEST(QuaternionKeyTrack, LinearTrackIsThePlainSlerpAndIgnoresSpins) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_LINEAR);
  Build(track, QuaternionKeyTrack::MODE_HOLD);
  track.GetKey(1)->SetSpins(3);
  track.GetKey(1)->SetEaseIn(0.8f);
  track.ComputeTangents();
  ExpectSame(SampleAt(track, 50), Quaternion::Slerp(Quaternion::IDENTITY, kTurnZ, 0.5f));
}

TEST(QuaternionKeyTrack, NegativeDotTurnsTheLongWay) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_LINEAR);
  AddKey(track, 0, Quaternion::IDENTITY);
  AddKey(track, 100, Quaternion::Negate(kTurnZ));
  track.ComputeTangents();
  // The long way passes W = 0 where the short way would stay near the identity.
  const Quaternion half = SampleAt(track, 50);
  EXPECT_NEAR(half.W, Quaternion::Slerp(Quaternion::IDENTITY, Quaternion::Negate(kTurnZ), 0.5f).W,
              1e-6f);
  EXPECT_LT(half.W, 0.5f);
}

TEST(QuaternionKeyTrack, SmoothTrackWithZeroShapeValuesStaysOnTheArc) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_HOLD);
  Build(track, QuaternionKeyTrack::MODE_HOLD);
  // Two keys, zero tension: the control points lie on the arc, so the squad is the slerp.
  ExpectSame(SampleAt(track, 50), Quaternion::Slerp(Quaternion::IDENTITY, kTurnZ, 0.5f), 1e-5f);
}

Quaternion TurnAboutZ(float angle) {
  return Quaternion(std::cos(angle / 2), 0.0f, 0.0f, std::sin(angle / 2));
}

// Three keys about Z at 0, 100 and 400 ticks with the angles 0, 1 and 1.6; the middle key has
// tension 0.2, continuity 0.3 and bias 0.5. About one axis every log is (0, 0, 0, half angle)
// and every product adds angles, so the middle key's control points are turns about Z too:
//   half angles in 0.5, out 0.3; fp = 2 x 100 / 400 = 0.5 -> 0.5 + 0.3 - 0.15 = 0.65,
//   fn = 2 x 300 / 400 = 1.5 -> 1.5 + 0.3 - 0.45 = 1.35;
//   tm 0.4, cm 0.7, cp 1.3, bm 0.5, bp 1.5;
//   ksm = 0.4 x 0.7 x 1.5 x 0.65 = 0.273, ksp = 0.4 x 1.3 x 0.5 x 0.65 = 0.169,
//   kdm = 0.4 x 1.3 x 1.5 x 1.35 = 1.053, kdp = 0.4 x 0.7 x 0.5 x 1.35 = 0.189;
//   out control: 1 + 1.053 x 0.5 + (0.189 - 1) x 0.3 = 1.2832,
//   in control: 1 + (1 - 0.273) x 0.5 - 0.169 x 0.3 = 1.3128.
// The end keys, without TCB values, keep their own values as control points.
void BuildUnevenTrack(QuaternionKeyTrack& track) {
  AddKey(track, 400, TurnAboutZ(1.6f));
  AddKey(track, 0, TurnAboutZ(0.0f));
  QuaternionTrackKey* middle = track.AddKey();
  middle->SetTime(100);
  middle->SetValue(TurnAboutZ(1.0f));
  middle->SetTension(0.2f);
  middle->SetContinuity(0.3f);
  middle->SetBias(0.5f);
  track.SortKeys();
  track.ComputeTangents();
}

TEST(QuaternionKeyTrack, SmoothTrackOfThreeUnevenKeysBendsThroughItsControlPoints) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
  BuildUnevenTrack(track);
  ASSERT_EQ(track.GetKeyCount(), 3);
  ExpectSame(track.GetKey(1)->GetOutControl(), TurnAboutZ(1.2832f), 1e-5f);
  ExpectSame(track.GetKey(1)->GetInControl(), TurnAboutZ(1.3128f), 1e-5f);
  ExpectSame(track.GetKey(0)->GetOutControl(), TurnAboutZ(0.0f), 1e-6f);
  ExpectSame(track.GetKey(2)->GetInControl(), TurnAboutZ(1.6f), 1e-6f);
  // Squad with e = u (no ease): slerp(slerp(P, N, e), slerp(P out, N in, e), 2e(1 - e)), each
  // slerp about Z moving the angle linearly.
  struct Sample {
    int32_t tick;
    float angle;
  };
  const Sample samples[] = {
      {50, 0.5782f},    // u 0.5: 0.5 and 0.6564, halfway
      {250, 1.3708f},   // u 0.5: 1.3 and 1.4416, halfway
      {175, 1.22965f},  // u 0.25: 1.15 and 1.3624, weight 0.375
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.tick);
    ExpectSame(SampleAt(track, s.tick), TurnAboutZ(s.angle), 1e-5f);
  }
}

TEST(QuaternionKeyTrack, KeyRangeWithoutLengthHoldsItsEndValues) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
  track.SetBeforeMode(QuaternionKeyTrack::MODE_REPEAT);
  track.SetAfterMode(QuaternionKeyTrack::MODE_LOOP);
  AddKey(track, 50, kTurnX);
  AddKey(track, 50, kTurnZ);
  track.ComputeTangents();
  EXPECT_EQ(SampleAt(track, -10), kTurnX);
  EXPECT_EQ(SampleAt(track, 90), kTurnZ);
}

TEST(QuaternionKeyTrack, RepeatAcrossTheWholeTickRangeDoesNotOverflow) {
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_LINEAR);
  track.SetBeforeMode(QuaternionKeyTrack::MODE_REPEAT);
  track.SetAfterMode(QuaternionKeyTrack::MODE_REPEAT);
  AddKey(track, -2000000000, Quaternion::IDENTITY);
  AddKey(track, 2000000000, kTurnZ);
  track.ComputeTangents();
  // 2.1e9 - (-2e9) = 4.1e9 lies outside int32: wrapped, 2.1e9 is -1.9e9.
  ExpectSame(SampleAt(track, 2100000000), SampleAt(track, -1900000000));
  ExpectSame(SampleAt(track, INT32_MIN), SampleAt(track, INT32_MIN + 4000000000LL));
}

TEST(QuaternionKeyTrack, EaseSharesAreScaledDownWhenTheyPassOne) {
  EXPECT_FLOAT_EQ(QuaternionKeyTrack::EaseInOut(0.3f, 0.6f, 0.6f),
                  QuaternionKeyTrack::EaseInOut(0.3f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(QuaternionKeyTrack::EaseInOut(0.3f, 0.0f, 0.0f), 0.3f);
  EXPECT_FLOAT_EQ(QuaternionKeyTrack::EaseInOut(1.0f, 0.5f, 0.5f), 1.0f);
}

TEST(QuaternionKeyTrack, LoopModeNeedsThreeKeys) {
  auto first_out_control = [](int keys, int32_t mode) {
    QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
    track.SetBeforeMode(mode);
    const Quaternion values[] = {Quaternion::IDENTITY, kTurnZ, kTurnX};
    for (int i = 0; i < keys; ++i) AddKey(track, 100 * i, values[i]);
    track.ComputeTangents();
    return track.GetKey(0)->GetOutControl();
  };
  EXPECT_EQ(first_out_control(2, QuaternionKeyTrack::MODE_LOOP),
            first_out_control(2, QuaternionKeyTrack::MODE_HOLD));
  EXPECT_NE(first_out_control(3, QuaternionKeyTrack::MODE_LOOP),
            first_out_control(3, QuaternionKeyTrack::MODE_HOLD));
}

TEST(QuaternionKeyTrack, ChunksLoadInAnyOrderAndAppendKeys) {
  QuaternionTrackKey a;
  a.SetTime(100);
  a.SetValue(kTurnZ);
  a.SetSpins(2);
  QuaternionTrackKey b;
  b.SetValue(Quaternion::IDENTITY);
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x2000, 1);
  writer.write_u32(1);
  a.SaveChunk(writer);
  writer.end_chunk();
  writer.begin_chunk(0x1000, 2);  // another version: passed over
  writer.write_u8(9);
  writer.end_chunk();
  writer.begin_chunk(0x1000, 1);
  writer.write_u8(2);
  writer.write_u8(3);
  writer.write_u8(0);
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  writer.write_u32(1);
  b.SaveChunk(writer);
  writer.end_chunk();
  writer.close();
  const std::vector<uint8_t> bytes = writer.get_bytes();

  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(bytes.data(), bytes.size(), nullptr, 0), IO_OK);
  ASSERT_EQ(track.LoadChunks(reader), IO_OK);
  EXPECT_EQ(track.GetType(), 2);
  EXPECT_EQ(track.GetBeforeMode(), 3);
  EXPECT_EQ(track.GetAfterMode(), 0);
  ASSERT_EQ(track.GetKeyCount(), 2);
  // Sorted after the load.
  EXPECT_EQ(track.GetKey(0)->GetTime(), 0);
  EXPECT_EQ(track.GetKey(1)->GetTime(), 100);
  EXPECT_EQ(track.GetKey(1)->GetSpins(), 2);
  EXPECT_EQ(track.GetKey(1)->GetValue(), kTurnZ);

  // The same track written back reads the same.
  MemChunkWriterC again;
  again.open_memory(nullptr, 0);
  track.SaveChunks(again);
  again.close();
  const std::vector<uint8_t> saved = again.get_bytes();
  QuaternionKeyTrack copy(QuaternionKeyTrack::TYPE_SMOOTH);
  MemChunkReaderC copy_reader(nullptr);
  ASSERT_EQ(copy_reader.open_memory(saved.data(), saved.size(), nullptr, 0), IO_OK);
  ASSERT_EQ(copy.LoadChunks(copy_reader), IO_OK);
  ASSERT_EQ(copy.GetKeyCount(), 2);
  EXPECT_EQ(SampleAt(copy, 37), SampleAt(track, 37));
}

TEST(QuaternionKeyTrack, TruncatedKeyChunkReportsTheReadError) {
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x2000, 1);
  writer.write_u32(1000000);
  writer.end_chunk();
  writer.close();
  const std::vector<uint8_t> bytes = writer.get_bytes();
  QuaternionKeyTrack track(QuaternionKeyTrack::TYPE_SMOOTH);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(bytes.data(), bytes.size(), nullptr, 0), IO_OK);
  EXPECT_NE(track.LoadChunks(reader), IO_OK);
  EXPECT_LE(track.GetKeyCount(), 1);
}

}  // namespace
}  // namespace zel
