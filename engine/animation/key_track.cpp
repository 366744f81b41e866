/*
 * Keeps the morph keys of a track, chooses up to four (key, weight) sources for a tick time, and
 * blends morph-target vertices into a geometry. ChooseSources finds the keys around the time and
 * combines the Hermite basis with the tangent coefficients stored in those keys to get one weight
 * per key. ApplyTargets sums the vertices of the targets that the keys name. ApplyWeights first
 * sums the per-target weights of the keys, then blends every target. Chunk loading and stream
 * loading both rebuild the list through AddKey and sort it afterwards, and Save and GetDiskSize
 * both use StoredKeySize.
 */
#include "engine/animation/key_track.h"

#include <algorithm>

#include "engine/animation/track_chunks.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/geometry.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

namespace zel {

namespace {

// Cubic Hermite basis at u: H0 and H1 weight the two end keys, while H2 and H3 weight their
// tangents. At u = 0.5 it gives H0 = 0.5, H1 = 0.5, H2 = 0.125 and H3 = -0.125. At u = 0 only H0
// is nonzero, where it equals 1.
struct HermiteBasis {
  float H0, H1, H2, H3;
  explicit HermiteBasis(float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    H0 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    H1 = -2.0f * u3 + 3.0f * u2;
    H2 = u3 - 2.0f * u2 + u;
    H3 = u3 - u2;
  }
};

// The vertices the geometry can take: its quantity, bounded by its container.
int32_t WritableVertices(const Geometry& geometry) {
  const SmartVector3fDataContainer* vertices = geometry.GetVertexContainer();
  if (!vertices) return 0;
  // A negative quantity gives 0. A geometry quantity of 100 in a container of 80 gives 80.
  return std::max(0, std::min(geometry.GetVertexQuantity(), vertices->GetQuantity()));
}

}  // namespace

KeyTrack::KeyTrack(int32_t type) : m_type(type) {}

KeyTrack::~KeyTrack() = default;

int32_t KeyTrack::GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }

TrackKey* KeyTrack::GetKey(uint32_t index) const {
  // The index is unsigned, so a negative int passed in becomes a large value and yields null.
  return index < m_keys.size() ? m_keys[index].get() : nullptr;
}

std::unique_ptr<TrackKey> KeyTrack::RemoveKey(int32_t index) {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  auto it = m_keys.begin() + index;
  std::unique_ptr<TrackKey> key = std::move(*it);
  m_keys.erase(it);
  return key;
}

std::unique_ptr<TrackKey> KeyTrack::NewKey() const {
  // Types other than these two have no key class, and AddKey then adds nothing.
  if (m_type == TYPE_TARGET) return std::make_unique<TargetTrackKey>();
  if (m_type == TYPE_WEIGHTS) return std::make_unique<WeightsTrackKey>();
  return nullptr;
}

TrackKey* KeyTrack::AddKey() {
  std::unique_ptr<TrackKey> key = NewKey();
  if (!key) return nullptr;
  m_keys.push_back(std::move(key));
  return m_keys.back().get();
}

void KeyTrack::SetBeforeMode(int32_t mode) { m_before_mode = mode; }
void KeyTrack::SetAfterMode(int32_t mode) { m_after_mode = mode; }
int32_t KeyTrack::GetBeforeMode() const { return m_before_mode; }
int32_t KeyTrack::GetAfterMode() const { return m_after_mode; }

int32_t KeyTrack::GetStartTime() const { return m_keys.empty() ? 0 : m_keys.front()->GetTime(); }
int32_t KeyTrack::GetEndTime() const { return m_keys.empty() ? 0 : m_keys.back()->GetTime(); }

void KeyTrack::SortKeys() {
  // stable_sort keeps keys with equal times in the order they were added.
  std::stable_sort(m_keys.begin(), m_keys.end(),
                   [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
}

void KeyTrack::ComputeTangents() {}

int32_t KeyTrack::ChooseSources(int32_t time, Source (&sources)[4]) const {
  const int32_t n = GetKeyCount();
  if (n == 0) {
    // With no keys, a weights track answers no source, and ApplyWeights then falls back to target
    // 0. A target track uses target 0 at full weight.
    if (m_type != TYPE_TARGET) return 0;
    sources[0] = {-1, 1.0f};
    return 1;
  }
  // The key before the first one whose time reaches t; the first key at exactly its time.
  int32_t found = n - 1;
  for (int32_t i = 0; i < n; ++i) {
    if (m_keys[static_cast<size_t>(i)]->GetTime() >= time) {
      // found = -1 means t lies before the first key. A key at exactly t with i > 0 makes found =
      // i - 1, and u then comes out as 1 for that pair.
      found = i == 0 && m_keys[0]->GetTime() == time ? 0 : i - 1;
      break;
    }
  }
  // Before the first key, a target track uses morph target 0 rather than key 0. A weights track
  // uses key 0.
  if (n == 1 || found < 0) {
    sources[0] = {m_type == TYPE_TARGET ? -1 : 0, 1.0f};
    return 1;
  }
  const int32_t last = n - 1;
  // Past the last key, the last key is held alone.
  if (found == last) {
    sources[0] = {found, 1.0f};
    return 1;
  }
  const int32_t previous = found;
  const int32_t next = found + 1;
  const TrackKey& a = *m_keys[static_cast<size_t>(previous)];
  const TrackKey& b = *m_keys[static_cast<size_t>(next)];
  // 64 bits: the difference of two int32 times does not fit in 32.
  const int64_t span = static_cast<int64_t>(b.GetTime()) - a.GetTime();
  // Two keys with equal times give u = 0, so the earlier key is used alone.
  const float u = span == 0 ? 0.0f
                            : static_cast<float>(static_cast<int64_t>(time) - a.GetTime()) /
                                  static_cast<float>(span);
  if (u == 0.0f) {
    sources[0] = {previous, 1.0f};
    return 1;
  }
  // Two keys blend linearly. With times 0 and 10 and t = 4, u = 0.4 and the weights are 0.6 and
  // 0.4.
  if (n == 2) {
    sources[0] = {previous, 1.0f - u};
    sources[1] = {next, u};
    return 2;
  }
  // In each cubic case below the weights sum to H0 + H1, which equals 1 for every u, so blending
  // identical targets returns that target.
  const HermiteBasis h(u);
  if (previous == 0) {
    // The first key's outgoing tangent comes from the end rule.
    const float c = 0.5f * (1.0f - a.GetTension()) * h.H2;
    const float d = h.H3 - c;
    sources[0] = {0, h.H0 - 3.0f * c - d * b.GetInFromPrevious()};
    sources[1] = {1, h.H1 + 3.0f * c + d * (b.GetInFromPrevious() - b.GetInFromNext())};
    sources[2] = {2, d * b.GetInFromNext()};
    return 3;
  }
  // Here previous is at least 1 (previous == 0 was handled above), so previous - 1 is a valid key
  // index.
  if (next == last) {
    // The last key's incoming tangent comes from the end rule.
    const float c = 0.5f * (1.0f - b.GetTension()) * h.H3;
    const float d = h.H2 - c;
    sources[0] = {previous - 1, -d * a.GetOutFromPrevious()};
    sources[1] = {previous, h.H0 - 3.0f * c + d * (a.GetOutFromPrevious() - a.GetOutFromNext())};
    sources[2] = {next, h.H1 + 3.0f * c + d * a.GetOutFromNext()};
    return 3;
  }
  // Here previous >= 1 and next + 1 <= last, so all four indices name keys in the list.
  sources[0] = {previous - 1, -a.GetOutFromPrevious() * h.H2};
  sources[1] = {previous, h.H0 + (a.GetOutFromPrevious() - a.GetOutFromNext()) * h.H2 -
                              b.GetInFromPrevious() * h.H3};
  sources[2] = {next, h.H1 + a.GetOutFromNext() * h.H2 +
                          (b.GetInFromPrevious() - b.GetInFromNext()) * h.H3};
  sources[3] = {next + 1, b.GetInFromNext() * h.H3};
  return 4;
}

void KeyTrack::Apply(const MorphTargets* targets, Geometry* geometry, int32_t time) const {
  if (!targets || !geometry || !HasKeyClass(m_type)) return;
  Source sources[4];
  const int32_t count = ChooseSources(time, sources);
  if (m_type == TYPE_TARGET) {
    ApplyTargets(*targets, *geometry, sources, count);
  } else {
    ApplyWeights(*targets, *geometry, sources, count);
  }
}

void KeyTrack::ApplyTargets(const MorphTargets& targets, Geometry& geometry,
                            const Source* sources, int32_t count) const {
  const SmartVector3fDataContainer* chosen[4] = {};
  int32_t vertices = WritableVertices(geometry);
  for (int32_t p = 0; p < count; ++p) {
    int32_t index = 0;
    // A key index of -1 stands for morph target 0 and stays at index 0.
    if (sources[p].Key >= 0) {
      const auto* key =
          dynamic_cast<const TargetTrackKey*>(m_keys[static_cast<size_t>(sources[p].Key)].get());
      // A key of the other class gives index -1, which stops the write below.
      index = key ? key->GetValue() : -1;
    }
    // A key that names no target of the list has no source: nothing is written.
    if (index < 0 || static_cast<size_t>(index) >= targets.size()) return;
    chosen[p] = targets[static_cast<size_t>(index)].Get();
    if (!chosen[p]) return;
    // The blend covers no more vertices than the shortest chosen target holds.
    vertices = std::min(vertices, chosen[p]->GetQuantity());
  }
  if (count == 0 || vertices == 0) return;
  // The container is present here, because WritableVertices answered a nonzero count.
  std::vector<Vector3f>& out = geometry.GetVertexContainer()->Elements();
  for (int32_t j = 0; j < vertices; ++j) {
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (int32_t p = 0; p < count; ++p) {
      const Vector3f& v = chosen[p]->Elements()[static_cast<size_t>(j)];
      sum = Vector3f::Add(sum, Vector3f::Scale(v, sources[p].Weight));
    }
    // Each vertex is overwritten by the blend, not added to.
    out[static_cast<size_t>(j)] = sum;
  }
}

void KeyTrack::ApplyWeights(const MorphTargets& targets, Geometry& geometry,
                            const Source* sources, int32_t count) const {
  // Without targets there is nothing to blend; the vertices stay as they are.
  if (targets.empty()) return;
  std::vector<float> weights(targets.size(), 0.0f);
  // A track without keys shows target 0 at full weight. The check above ensures that target 0
  // exists.
  if (m_keys.empty()) weights[0] = 1.0f;
  for (int32_t p = 0; p < count; ++p) {
    // A key of the other class (the type changed after it was added) adds nothing.
    const auto* key =
        dynamic_cast<const WeightsTrackKey*>(m_keys[static_cast<size_t>(sources[p].Key)].get());
    if (!key) continue;
    // A key with fewer weights than targets leaves the remaining targets at their current sums.
    // Weights beyond the target count are ignored.
    const size_t held = std::min(weights.size(), static_cast<size_t>(key->GetWeightCount()));
    for (size_t j = 0; j < held; ++j) {
      weights[j] += sources[p].Weight * key->GetWeight(static_cast<int32_t>(j));
    }
  }
  const int32_t vertices = WritableVertices(geometry);
  if (vertices == 0) return;
  std::vector<Vector3f>& out = geometry.GetVertexContainer()->Elements();
  for (int32_t i = 0; i < vertices; ++i) {
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (size_t j = 0; j < targets.size(); ++j) {
      // A target shorter than the geometry adds nothing to the vertices it lacks.
      const SmartVector3fDataContainer* target = targets[j].Get();
      // A null target is skipped for every vertex.
      if (!target || i >= target->GetQuantity()) continue;
      const Vector3f& v = target->Elements()[static_cast<size_t>(i)];
      sum = Vector3f::Add(sum, Vector3f::Scale(v, weights[j]));
    }
    out[static_cast<size_t>(i)] = sum;
  }
}

void KeyTrack::SetType(int32_t type) { m_type = type; }
int32_t KeyTrack::GetType() const { return m_type; }

int KeyTrack::SaveChunks(ChunkWriterC& writer, int32_t targets) const {
  return TrackChunks::Save(writer, m_type, m_before_mode, m_after_mode,
                           static_cast<uint32_t>(m_keys.size()), [&](int status) {
                             // Each key is written in turn without stopping at a failed one. The
                             // status of the last write is carried out.
                             for (const auto& key : m_keys) status = key->SaveChunk(writer, targets);
                             return status;
                           });
}

int KeyTrack::LoadKeysChunk(ChunkReaderC& reader, int32_t targets) {
  // No key class: the chunk is passed over.
  if (!HasKeyClass(m_type)) return IO_OK;
  uint32_t count = 0;
  int status = reader.read_u32(count);
  for (uint32_t i = 0; i < count && status == IO_OK; ++i) {
    // AddKey cannot answer null here, because the type has a key class. Reading stops at the first
    // key that fails.
    status = AddKey()->LoadChunk(reader, targets);
  }
  return status;
}

int KeyTrack::LoadChunks(ChunkReaderC& reader, int32_t targets) {
  const int status = TrackChunks::Load(reader, m_type, m_before_mode, m_after_mode,
                                       [&] { return LoadKeysChunk(reader, targets); });
  // On failure the keys read so far are kept unsorted.
  if (status != IO_OK) return status;
  // Keys are appended in stored order, and sorting restores time order for ChooseSources.
  SortKeys();
  return IO_OK;
}

void KeyTrack::Destroy() { delete this; }

int32_t KeyTrack::StoredKeySize(int32_t type, int32_t targets) {
  // A target key stores its target index in 4 bytes. A weights key stores 4 bytes per target, so 3
  // targets add 12, and a negative target count adds nothing.
  if (type == TYPE_TARGET) return TrackKey::STORED_SIZE + 4;
  if (type == TYPE_WEIGHTS) return TrackKey::STORED_SIZE + 4 * std::max(0, targets);
  return 0;
}

void KeyTrack::Load(SceneStream& stream, int32_t targets) {
  m_keys.clear();
  const int32_t count = TrackChunks::LoadStreamHeader(stream, m_type, m_before_mode, m_after_mode);
  // A type without a key class stores no key bodies: such a track always saves none.
  if (HasKeyClass(m_type) && stream.CheckCount(count, StoredKeySize(m_type, targets))) {
    for (int32_t i = 0; i < count; ++i) AddKey()->Load(stream, targets);
  }
  // A stream that failed while reading drops every partly read key.
  if (!stream.IsGood()) m_keys.clear();
  SortKeys();
}

void KeyTrack::Save(SceneStream& stream, int32_t targets) const {
  TrackChunks::SaveStreamHeader(stream, m_type, m_before_mode, m_after_mode, GetKeyCount());
  for (const auto& key : m_keys) key->Save(stream, targets);
}

int32_t KeyTrack::GetMemorySize() const {
  // An estimate: 32 bytes plus the count times the first key's size.
  return 32 + (m_keys.empty() ? 0 : GetKeyCount() * m_keys.front()->GetMemorySize());
}

int32_t KeyTrack::GetDiskSize(int32_t targets) const {
  int32_t size = TrackChunks::STREAM_HEADER_SIZE;
  for (const auto& key : m_keys) {
    // Each key is measured by its own class rather than the track type, matching what Save writes
    // for it.
    const bool weights = dynamic_cast<const WeightsTrackKey*>(key.get()) != nullptr;
    size += StoredKeySize(weights ? TYPE_WEIGHTS : TYPE_TARGET, targets);
  }
  return size;
}

}  // namespace zel
