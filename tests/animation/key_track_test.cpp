/*
 * Tests of KeyTrack, which writes a blend of morph targets (vertex containers) into a mesh's
 * vertices at a given time, from keys that either name one target or hold one weight per target.
 * Small helpers build containers, meshes whose vertices all start at a marker value, and keys of
 * either kind. The tests cover linear blending between two keys, what shows before, at and after
 * the keys and on empty tracks, and Hermite segments checked against the keys' tangent settings.
 * They also cover reads and writes held inside the shortest container, a track type with no key
 * class, and a chunk save and load that keeps every key.
 */
#include "engine/animation/key_track.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/chunk_reader.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"

namespace zel {
namespace {

// Takes the points by value and moves them into a fresh container, so callers can pass braced
// lists.
Pointer<SmartVector3fDataContainer> Vertices(std::vector<Vector3f> points) {
  Pointer<SmartVector3fDataContainer> container = new SmartVector3fDataContainer();
  container->Elements() = std::move(points);
  return container;
}

// One vertex per target on its own axis: the geometry's vertex then reads the blend weights.
MorphTargets AxisTargets(int32_t count) {
  MorphTargets targets;
  for (int32_t i = 0; i < count; ++i) {
    // The index i picks X, Y or Z by treating the three components as consecutive floats; the
    // tests ask for at most three targets.
    Vector3f axis;
    (&axis.X)[i] = 1.0f;
    targets.push_back(Vertices({axis}));
  }
  return targets;
}

// Every vertex starts at the fill, and (9, 9, 9) matches no blend in these tests, so a vertex
// still at 9s was never written.
Pointer<TriMesh> MeshOf(int32_t quantity, const Vector3f& fill = Vector3f(9, 9, 9)) {
  auto vertices = Vertices(std::vector<Vector3f>(static_cast<size_t>(quantity), fill));
  return new TriMesh(quantity, vertices.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Reads the container's stored element directly, not the mesh's claimed vertex quantity.
Vector3f VertexAt(const TriMesh& mesh, int32_t index) {
  return mesh.GetVertexContainer()->Elements()[static_cast<size_t>(index)];
}

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// The cast holds only for a track built as TYPE_TARGET, whose AddKey makes keys of that class;
// AddWeightsKey below needs TYPE_WEIGHTS the same way.
void AddTargetKey(KeyTrack& track, int32_t time, int32_t target) {
  auto* key = static_cast<TargetTrackKey*>(track.AddKey());
  key->SetTime(time);
  key->SetValue(target);
}

void AddWeightsKey(KeyTrack& track, int32_t time, std::vector<float> weights) {
  auto* key = static_cast<WeightsTrackKey*>(track.AddKey());
  key->SetTime(time);
  key->GetWeights() = std::move(weights);
}

// Two keys blend linearly, whether they name targets or weigh them.
TEST(KeyTrack, TwoTargetsBlendAtWeightsZeroHalfAndOne) {
  const MorphTargets targets = {Vertices({{0, 0, 0}, {2, 0, 0}}), Vertices({{0, 4, 0}, {2, 4, 8}})};
  KeyTrack by_target(KeyTrack::TYPE_TARGET);
  AddTargetKey(by_target, 0, 0);
  AddTargetKey(by_target, 100, 1);
  KeyTrack by_weights(KeyTrack::TYPE_WEIGHTS);
  AddWeightsKey(by_weights, 0, {1, 0});
  AddWeightsKey(by_weights, 100, {0, 1});
  struct Case {
    int32_t time;
    Vector3f first;
    Vector3f second;
  };
  // Halfway through, at t = 50, vertex 0 lies between (0,0,0) and (0,4,0), giving (0,2,0), and
  // vertex 1 between (2,0,0) and (2,4,8), giving (2,2,4). Weights {1,0} then {0,1} express the
  // same blend as naming target 0 then target 1.
  const Case cases[] = {
      {0, {0, 0, 0}, {2, 0, 0}}, {50, {0, 2, 0}, {2, 2, 4}}, {100, {0, 4, 0}, {2, 4, 8}}};
  for (const KeyTrack* track : {&by_target, &by_weights}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "type " << track->GetType() << " t " << c.time);
      // A fresh mesh for each case, so no case reads what an earlier Apply wrote.
      auto mesh = MeshOf(2);
      track->Apply(&targets, mesh.Get(), c.time);
      ExpectNear(VertexAt(*mesh, 0), c.first);
      ExpectNear(VertexAt(*mesh, 1), c.second);
    }
  }
}

Vector3f ApplyAt(const KeyTrack& track, const MorphTargets& targets, int32_t time) {
  auto mesh = MeshOf(1);
  track.Apply(&targets, mesh.Get(), time);
  return VertexAt(*mesh, 0);
}

TEST(KeyTrack, EndsAndEmptyTracksShowTheRightSource) {
  const MorphTargets targets = AxisTargets(3);
  for (int32_t type : {KeyTrack::TYPE_TARGET, KeyTrack::TYPE_WEIGHTS}) {
    SCOPED_TRACE(type);
    // With no keys, either type shows target 0, whose single vertex is (1, 0, 0).
    ExpectNear(ApplyAt(KeyTrack(type), targets, 5), {1, 0, 0});
  }
  KeyTrack single(KeyTrack::TYPE_TARGET);
  AddTargetKey(single, 10, 2);
  // A lone key yields target 0 even at its own time, not the target 2 it names.
  ExpectNear(ApplyAt(single, targets, 10), {1, 0, 0});

  KeyTrack steps(KeyTrack::TYPE_TARGET);
  AddTargetKey(steps, 10, 2);
  AddTargetKey(steps, 20, 1);
  AddTargetKey(steps, 30, 2);
  ExpectNear(ApplyAt(steps, targets, 0), {1, 0, 0});   // before the first key: target 0
  ExpectNear(ApplyAt(steps, targets, 10), {0, 0, 1});  // at the first key: its own target
  ExpectNear(ApplyAt(steps, targets, 20), {0, 1, 0});  // at a later key: that key, u = 1
  ExpectNear(ApplyAt(steps, targets, 99), {0, 0, 1});  // after the last key

  KeyTrack weights(KeyTrack::TYPE_WEIGHTS);
  AddWeightsKey(weights, 10, {0, 0.5f, 0.5f});
  AddWeightsKey(weights, 20, {1, 0, 0});
  ExpectNear(ApplyAt(weights, targets, 0), {0, 0.5f, 0.5f});  // before: the first key's weights
}

// The spline through four keys, evaluated from the keys' tangent definitions directly, matches
// the per-source weights Apply expands it into on every segment (first, inner, last).
TEST(KeyTrack, HermiteSegmentsFollowTheKeyTangents) {
  const MorphTargets targets = AxisTargets(3);
  const std::vector<Vector3f> points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, 0.5f, 0}};
  KeyTrack track(KeyTrack::TYPE_WEIGHTS);
  const float tension[] = {0.2f, 0, 0, -0.4f};
  for (int32_t k = 0; k < 4; ++k) {
    const Vector3f& p = points[static_cast<size_t>(k)];
    AddWeightsKey(track, 100 * k, {p.X, p.Y, p.Z});
    TrackKey* key = track.GetKey(static_cast<uint32_t>(k));
    key->SetTension(tension[k]);
    key->SetInFromPrevious(0.3f + 0.1f * k);
    key->SetInFromNext(0.6f - 0.1f * k);
    key->SetOutFromPrevious(0.5f);
    key->SetOutFromNext(0.25f * k);
  }
  auto sub = [](const Vector3f& a, const Vector3f& b) { return Vector3f::Subtract(a, b); };
  auto add = [](const Vector3f& a, const Vector3f& b) { return Vector3f::Add(a, b); };
  auto scale = [](const Vector3f& a, float s) { return Vector3f::Scale(a, s); };
  auto P = [&](int32_t k) { return points[static_cast<size_t>(k)]; };
  auto key = [&](int32_t k) { return track.GetKey(static_cast<uint32_t>(k)); };
  // Each tangent is the chord from the previous key times one factor of the key, plus the chord to
  // the next key times another; in-tangents and out-tangents use separate factor pairs.
  auto tangent_in = [&](int32_t k) {
    return add(scale(sub(P(k), P(k - 1)), key(k)->GetInFromPrevious()),
               scale(sub(P(k + 1), P(k)), key(k)->GetInFromNext()));
  };
  auto tangent_out = [&](int32_t k) {
    return add(scale(sub(P(k), P(k - 1)), key(k)->GetOutFromPrevious()),
               scale(sub(P(k + 1), P(k)), key(k)->GetOutFromNext()));
  };
  for (int32_t segment = 0; segment < 3; ++segment) {
    Vector3f out;
    Vector3f in;
    // Key 0 has no previous key, so its out-tangent comes from the chord and key 1's in-tangent:
    // (3(P1 - P0) - in) / 2, scaled by 1 - tension, which is 0.8 for tension 0.2. The last segment
    // mirrors this for key 3, where tension -0.4 gives a factor of 1.4.
    if (segment == 0) {
      in = tangent_in(1);
      out = scale(sub(scale(sub(P(1), P(0)), 3), in), 0.5f * (1 - key(0)->GetTension()));
    } else if (segment == 2) {
      out = tangent_out(2);
      in = scale(sub(scale(sub(P(3), P(2)), 3), out), 0.5f * (1 - key(3)->GetTension()));
    } else {
      out = tangent_out(1);
      in = tangent_in(2);
    }
    for (float u : {0.25f, 0.5f, 0.75f}) {
      SCOPED_TRACE(testing::Message() << "segment " << segment << " u " << u);
      // The cubic Hermite basis: h0 and h1 weigh the end points, h2 and h3 the tangents. At u =
      // 0.5 these are 0.5, 0.5, 0.125 and -0.125.
      const float h0 = 2 * u * u * u - 3 * u * u + 1;
      const float h1 = -2 * u * u * u + 3 * u * u;
      const float h2 = u * u * u - 2 * u * u + u;
      const float h3 = u * u * u - u * u;
      const Vector3f expected = add(add(scale(P(segment), h0), scale(P(segment + 1), h1)),
                                    add(scale(out, h2), scale(in, h3)));
      // Keys sit 100 apart, so segment 1 at u = 0.25 is time 125.
      const int32_t time = 100 * segment + static_cast<int32_t>(100 * u);
      ExpectNear(ApplyAt(track, targets, time), expected);
    }
  }
}

TEST(KeyTrack, NoTargetOrVertexIsReadOrWrittenPastItsEnd) {
  // A mesh that claims more vertices than its container holds, and a short target.
  auto mesh = MeshOf(2);
  mesh->SetVertexQuantity(50);
  const MorphTargets targets = {Vertices({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), Vertices({{5, 5, 5}}),
                                nullptr};
  KeyTrack weights(KeyTrack::TYPE_WEIGHTS);
  AddWeightsKey(weights, 0, {1, 1, 1, 1, 1});  // more weights than targets
  weights.Apply(&targets, mesh.Get(), 0);
  ASSERT_EQ(mesh->GetVertexContainer()->GetQuantity(), 2);
  // Vertex 0 sums (1,1,1) and (5,5,5) at weight 1 each. The null third target and the two extra
  // weights add nothing, and only the two stored vertices are written despite the claimed 50.
  ExpectNear(VertexAt(*mesh, 0), {6, 6, 6});
  ExpectNear(VertexAt(*mesh, 1), {2, 2, 2});  // the short target adds nothing here

  // Type 2 writes only as many vertices as its smallest target holds.
  auto three = MeshOf(3);
  KeyTrack steps(KeyTrack::TYPE_TARGET);
  AddTargetKey(steps, 0, 0);
  AddTargetKey(steps, 10, 1);
  // At time 5, halfway between targets 0 and 1, only one vertex is written, because target 1 holds
  // one. It gets the midpoint of (1,1,1) and (5,5,5), and vertex 1 keeps its 9s.
  steps.Apply(&targets, three.Get(), 5);
  ExpectNear(VertexAt(*three, 0), {3, 3, 3});
  ExpectNear(VertexAt(*three, 1), {9, 9, 9});

  // A key naming a target outside the list, or an empty slot, writes nothing.
  for (int32_t target : {-1, 2, 3, 1000}) {
    SCOPED_TRACE(target);
    // -1 lies below the list, 2 names its null slot, and 3 and 1000 lie past its three entries.
    auto untouched = MeshOf(1);
    KeyTrack bad(KeyTrack::TYPE_TARGET);
    AddTargetKey(bad, 0, target);
    AddTargetKey(bad, 10, 0);
    bad.Apply(&targets, untouched.Get(), 0);
    ExpectNear(VertexAt(*untouched, 0), {9, 9, 9});
  }
  // No target list, no geometry, an empty target list: nothing happens.
  weights.Apply(nullptr, mesh.Get(), 0);
  weights.Apply(&targets, nullptr, 0);
  const MorphTargets none;
  auto kept = MeshOf(1);
  // A temporary weights track over an empty target list must leave the marker vertex as it was.
  KeyTrack(KeyTrack::TYPE_WEIGHTS).Apply(&none, kept.Get(), 0);
  ExpectNear(VertexAt(*kept, 0), {9, 9, 9});
}

// The owner's hold kind has no key class: nothing is added and loads pass its keys over.
TEST(KeyTrack, HoldTypeAddsNoKeyAndItsLoadsDoNotFail) {
  // Type 8 makes no key, so Apply has nothing to blend and the vertex keeps its 9s.
  KeyTrack hold(8);
  EXPECT_EQ(hold.AddKey(), nullptr);
  EXPECT_EQ(hold.GetKeyCount(), 0);
  auto mesh = MeshOf(1);
  const MorphTargets targets = AxisTargets(1);
  hold.Apply(&targets, mesh.Get(), 0);
  ExpectNear(VertexAt(*mesh, 0), {9, 9, 9});

  // The first chunk opens with byte 8, which the load takes as the track's type. The load must
  // still return IO_OK and keep no keys although a second chunk follows.
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(0x1000, 1);
  writer.write_u8(8);
  writer.write_u8(1);
  writer.write_u8(1);
  writer.end_chunk();
  writer.begin_chunk(0x2000, 1);
  writer.write_u32(2);
  writer.write_i32(7);
  writer.end_chunk();
  writer.close();
  const std::vector<uint8_t> bytes = writer.get_bytes();
  KeyTrack loaded(KeyTrack::TYPE_WEIGHTS);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(bytes.data(), bytes.size(), nullptr, 0), IO_OK);
  EXPECT_EQ(loaded.LoadChunks(reader, 1), IO_OK);
  EXPECT_EQ(loaded.GetType(), 8);
  EXPECT_EQ(loaded.GetKeyCount(), 0);
}

TEST(KeyTrack, ChunkRoundTripKeepsKeysAndWritesExactlyTheTargetCountOfWeights) {
  KeyTrack track(KeyTrack::TYPE_WEIGHTS);
  track.SetBeforeMode(2);
  track.SetAfterMode(3);
  AddWeightsKey(track, 64, {0.25f});  // fewer weights than targets: stored with a zero
  AddWeightsKey(track, 0, {1, 0, 0.5f});
  // Before saving, GetKey follows insertion order, so key 0 is the one at time 64 and key 1 the
  // one at time 0. After the load they swap places.
  track.GetKey(0)->SetTension(0.5f);
  track.GetKey(1)->SetOutFromNext(-2.0f);
  MemChunkWriterC writer;
  writer.open_memory(nullptr, 0);
  ASSERT_EQ(track.SaveChunks(writer, 3), IO_OK);
  writer.close();
  const std::vector<uint8_t> bytes = writer.get_bytes();
  // Built as TYPE_TARGET, so the checks below show that the load replaces the type and both modes.
  KeyTrack copy(KeyTrack::TYPE_TARGET);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(bytes.data(), bytes.size(), nullptr, 0), IO_OK);
  ASSERT_EQ(copy.LoadChunks(reader, 3), IO_OK);
  EXPECT_EQ(copy.GetType(), KeyTrack::TYPE_WEIGHTS);
  EXPECT_EQ(copy.GetBeforeMode(), 2);
  EXPECT_EQ(copy.GetAfterMode(), 3);
  ASSERT_EQ(copy.GetKeyCount(), 2);
  // Sorted after the load.
  auto* first = static_cast<WeightsTrackKey*>(copy.GetKey(0));
  auto* second = static_cast<WeightsTrackKey*>(copy.GetKey(1));
  EXPECT_EQ(first->GetTime(), 0);
  EXPECT_EQ(first->GetOutFromNext(), -2.0f);
  EXPECT_EQ(first->GetWeights(), (std::vector<float>{1, 0, 0.5f}));
  EXPECT_EQ(second->GetTension(), 0.5f);
  // The one-weight key is padded with zeros to the three weights the other key holds.
  EXPECT_EQ(second->GetWeights(), (std::vector<float>{0.25f, 0, 0}));
  // Indexes past the key count, up to UINT32_MAX, return null.
  EXPECT_EQ(copy.GetKey(2), nullptr);
  EXPECT_EQ(copy.GetKey(UINT32_MAX), nullptr);
}

}  // namespace
}  // namespace zel
