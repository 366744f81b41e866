/*
 * Stores rotation keys by integer time and samples them by spherical linear interpolation or by
 * squad through per-key control points. Loading from chunks or a scene stream fills the keys,
 * sorts them and runs ComputeTangents. ComputeTangents records each key's axis and angle and
 * derives its in and out controls from its neighbours with tension, continuity and bias weights.
 * Sample wraps out-of-range times for the repeat and loop modes, then finds the bracketing pair
 * and blends it. Keys added or removed by hand need SortKeys and ComputeTangents before sampling.
 */
#include "engine/animation/quaternion_key_track.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/link_record.h"
#include "engine/animation/track_chunks.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/ease_curve.h"

namespace zel {

namespace {

// An empty track answers a half turn about Z.
constexpr Quaternion kEmptyTrackValue{0.0f, 0.0f, 0.0f, 1.0f};

Quaternion Scaled(const Quaternion& q, float s) { return {q.W * s, q.X * s, q.Y * s, q.Z * s}; }

Quaternion Sum(const Quaternion& p, const Quaternion& q) {
  return {p.W + q.W, p.X + q.X, p.Y + q.Y, p.Z + q.Z};
}

// Both modes wrap times in Sample; only loop also closes the tangents across the ends in
// ComputeTangents.
bool Repeats(int32_t mode) {
  return mode == QuaternionKeyTrack::MODE_REPEAT || mode == QuaternionKeyTrack::MODE_LOOP;
}

// Log of the rotation from `from` to `to`, taking `to` on the near side of `from` first (the
// tangents bend the short way even though the interpolation itself never flips).
Quaternion LogBetween(const Quaternion& from, const Quaternion& to, bool invert_from) {
  // The dot test picks the sign of one end so that the relative rotation whose log is taken is the
  // short one.
  if (invert_from) {
    const Quaternion near_from =
        Quaternion::Dot(from, to) < 0.0f ? Quaternion::Negate(from) : from;
    return Quaternion::Log(Quaternion::Multiply(Quaternion::Inverse(near_from), to));
  }
  const Quaternion near_to = Quaternion::Dot(to, from) < 0.0f ? Quaternion::Negate(to) : to;
  return Quaternion::Log(Quaternion::Multiply(Quaternion::Inverse(from), near_to));
}

Quaternion PureAxis(const Vector3f& axis) { return {0.0f, axis.X, axis.Y, axis.Z}; }

// The control points of `key` from its neighbours; either may be missing.
void ComputeControlPoints(QuaternionTrackKey& key, const QuaternionTrackKey* previous,
                          const QuaternionTrackKey* next) {
  const Quaternion q = key.GetValue();
  Quaternion incoming;
  Quaternion outgoing;
  // A key with spins takes its incoming log from its own axis, set by ComputeTangents, and its
  // outgoing log from the next key's axis, instead of from the neighbouring values.
  if (previous) {
    incoming = key.GetSpins() != 0 ? Quaternion::Log(PureAxis(key.GetAxis()))
                                   : LogBetween(previous->GetValue(), q, true);
  }
  if (next) {
    outgoing = next->GetSpins() != 0 ? Quaternion::Log(PureAxis(next->GetAxis()))
                                     : LogBetween(q, next->GetValue(), false);
  }
  // An end key copies the one side it has to the other.
  if (!previous) incoming = outgoing;
  if (!next) outgoing = incoming;

  // Example: neighbours at 0 and 40 with the key at 10 give fp 0.5 and fn 1.5; continuity 0.5 then
  // pulls each toward 1, so fp = 0.5 + 0.5 - 0.25 = 0.75 and fn = 1.25.
  float fp = 1.0f;
  float fn = 1.0f;
  if (previous && next) {
    // 64-bit differences: key times may lie anywhere in the int32 range.
    const int64_t span = static_cast<int64_t>(next->GetTime()) - previous->GetTime();
    // Keys that share a time with both neighbours keep the plain factors.
    if (span != 0) {
      const float before = static_cast<float>(static_cast<int64_t>(key.GetTime()) - previous->GetTime());
      const float after = static_cast<float>(static_cast<int64_t>(next->GetTime()) - key.GetTime());
      fp = 2.0f * before / static_cast<float>(span);
      fn = 2.0f * after / static_cast<float>(span);
    }
    const float c = std::fabs(key.GetContinuity());
    fp = fp + c - c * fp;
    fn = fn + c - c * fn;
  }

  const float tm = 0.5f * (1.0f - key.GetTension());
  const float cm = 1.0f - key.GetContinuity();
  const float cp = 2.0f - cm;
  const float bm = 1.0f - key.GetBias();
  const float bp = 2.0f - bm;
  const float ksm = tm * cm * bp * fp;
  const float ksp = tm * cp * bm * fp;
  const float kdm = tm * cp * bp * fn;
  const float kdp = tm * cm * bm * fn;

  // Both logs are blended and halved, exponentiated and applied after the key value, giving the
  // outgoing and incoming control rotations that Squad uses.
  const Quaternion out_log =
      Scaled(Sum(Scaled(incoming, kdm), Scaled(outgoing, kdp - 1.0f)), 0.5f);
  const Quaternion in_log =
      Scaled(Sum(Scaled(incoming, 1.0f - ksm), Scaled(outgoing, -ksp)), 0.5f);
  key.SetOutControl(Quaternion::Multiply(q, Quaternion::Exp(out_log)));
  key.SetInControl(Quaternion::Multiply(q, Quaternion::Exp(in_log)));
}

}  // namespace

QuaternionKeyTrack::QuaternionKeyTrack(int32_t type) : m_type(type) {}

QuaternionKeyTrack::~QuaternionKeyTrack() = default;

int32_t QuaternionKeyTrack::GetKeyCount() const { return static_cast<int32_t>(m_keys.size()); }

QuaternionTrackKey* QuaternionKeyTrack::GetKey(int32_t index) const {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  return m_keys[static_cast<size_t>(index)].get();
}

// Hands the key to the caller; the neighbours' control points stay as they were until
// ComputeTangents runs again.
std::unique_ptr<QuaternionTrackKey> QuaternionKeyTrack::RemoveKey(int32_t index) {
  if (index < 0 || index >= GetKeyCount()) return nullptr;
  auto it = m_keys.begin() + index;
  std::unique_ptr<QuaternionTrackKey> key = std::move(*it);
  m_keys.erase(it);
  return key;
}

// Appended at the end with default values whatever its time; Sample needs the order that SortKeys
// restores.
QuaternionTrackKey* QuaternionKeyTrack::AddKey() {
  m_keys.push_back(std::make_unique<QuaternionTrackKey>());
  return m_keys.back().get();
}

void QuaternionKeyTrack::SetBeforeMode(int32_t mode) { m_before_mode = mode; }
void QuaternionKeyTrack::SetAfterMode(int32_t mode) { m_after_mode = mode; }
int32_t QuaternionKeyTrack::GetBeforeMode() const { return m_before_mode; }
int32_t QuaternionKeyTrack::GetAfterMode() const { return m_after_mode; }

int32_t QuaternionKeyTrack::GetStartTime() const {
  return m_keys.empty() ? 0 : m_keys.front()->GetTime();
}

int32_t QuaternionKeyTrack::GetEndTime() const {
  return m_keys.empty() ? 0 : m_keys.back()->GetTime();
}

void QuaternionKeyTrack::SortKeys() {
  std::sort(m_keys.begin(), m_keys.end(),
            [](const auto& a, const auto& b) { return a->GetTime() < b->GetTime(); });
}

// Axis and angle come first for every key, since ComputeControlPoints reads the axes of spinning
// keys.
void QuaternionKeyTrack::ComputeTangents() {
  for (auto& key : m_keys) {
    float angle = 0.0f;
    Vector3f axis;
    Quaternion::ToAxisAngle(key->GetValue(), angle, axis);
    key->SetAngle(angle);
    key->SetAxis(axis);
  }
  const size_t n = m_keys.size();
  if (n < 2) return;
  for (size_t i = 1; i + 1 < n; ++i) {
    ComputeControlPoints(*m_keys[i], m_keys[i - 1].get(), m_keys[i + 1].get());
  }
  // The loop needs three keys; with two the ends stay open.
  const bool closed_start = m_before_mode == MODE_LOOP && n >= 3;
  const bool closed_end = m_after_mode == MODE_LOOP && n >= 3;
  // Under loop with three or more keys, the first key takes the last as its previous neighbour and
  // the last takes the first as its next.
  ComputeControlPoints(*m_keys[0], closed_start ? m_keys[n - 1].get() : nullptr,
                       m_keys[1].get());
  ComputeControlPoints(*m_keys[n - 1], m_keys[n - 2].get(),
                       closed_end ? m_keys[0].get() : nullptr);
}

Quaternion& QuaternionKeyTrack::Sample(Quaternion& out, int32_t time) const {
  if (m_keys.empty()) return out = kEmptyTrackValue;
  const QuaternionTrackKey& first = *m_keys.front();
  const QuaternionTrackKey& last = *m_keys.back();
  if (m_keys.size() == 1) return out = first.GetValue();

  const int32_t start = GetStartTime();
  const int32_t end = GetEndTime();
  // 64 bits: the differences of two int32 times do not fit in 32. A range without length has
  // no period, so such a track holds its end values.
  const int64_t range = static_cast<int64_t>(end) - start;
  const int64_t offset = static_cast<int64_t>(time) - start;
  int32_t t = time;
  if (time < start) {
    if (!Repeats(m_before_mode) || range <= 0) return out = first.GetValue();
    // Example: keys from 0 to 100 and time -30 give offset -30, remainder -30 and t = 70; time 250
    // gives 250 % 100 = 50. Times land in (start, end] before the range and in [start, end) after
    // it.
    t = static_cast<int32_t>(end + offset % range);
  } else if (time >= end) {
    if (!Repeats(m_after_mode) || range <= 0) return out = last.GetValue();
    t = static_cast<int32_t>(start + offset % range);
  }
  // After these two checks t lies strictly between the first and last key times, so the scan below
  // stops at a later key and never runs past the end.
  if (first.GetTime() >= t) return out = first.GetValue();
  if (last.GetTime() <= t) return out = last.GetValue();

  size_t i = 1;
  while (m_keys[i]->GetTime() <= t) ++i;
  const QuaternionTrackKey& p = *m_keys[i - 1];
  const QuaternionTrackKey& n = *m_keys[i];
  // Example: keys at 10 and 30 and t = 15 give u = 5 / 20 = 0.25; the denominator is never zero,
  // because p's time is at most t and n's exceeds it.
  const float u = static_cast<float>(static_cast<int64_t>(t) - p.GetTime()) /
                  static_cast<float>(static_cast<int64_t>(n.GetTime()) - p.GetTime());
  if (m_type == TYPE_LINEAR) return out = Quaternion::Slerp(p.GetValue(), n.GetValue(), u);
  // Other types ease u with the earlier key's ease-out and the later key's ease-in, then squad
  // through both keys' control points with the later key's spin count.
  const float e = EaseInOut(u, p.GetEaseOut(), n.GetEaseIn());
  out = Quaternion::Squad(
      {.P = p.GetValue(), .A = p.GetOutControl(), .B = n.GetInControl(), .Q = n.GetValue()}, e,
      n.GetSpins());
  return out;
}

void QuaternionKeyTrack::SetType(int32_t type) { m_type = type; }
int32_t QuaternionKeyTrack::GetType() const { return m_type; }

int QuaternionKeyTrack::SaveChunks(ChunkWriterC& writer) const {
  return TrackChunks::Save(writer, m_type, m_before_mode, m_after_mode,
                           static_cast<uint32_t>(m_keys.size()), [&](int status) {
                             for (const auto& key : m_keys) status = key->SaveChunk(writer);
                             return status;
                           });
}

int QuaternionKeyTrack::LoadKeysChunk(ChunkReaderC& reader) {
  uint32_t count = 0;
  int status = reader.read_u32(count);
  // Stops at the first failed key, which stays in the track; a failed count read loads no key.
  for (uint32_t i = 0; i < count && status == IO_OK; ++i) status = AddKey()->LoadChunk(reader);
  return status;
}

int QuaternionKeyTrack::LoadChunks(ChunkReaderC& reader) {
  const int status = TrackChunks::Load(reader, m_type, m_before_mode, m_after_mode,
                                       [&] { return LoadKeysChunk(reader); });
  if (status != IO_OK) return status;
  // Sorting and tangents follow only a full success; on failure the keys stay as read.
  SortKeys();
  ComputeTangents();
  return IO_OK;
}

// Only for a track created with new; the object must not be used afterwards.
void QuaternionKeyTrack::Destroy() { delete this; }

void QuaternionKeyTrack::Load(SceneStream& stream) {
  m_keys.clear();
  const int32_t count = TrackChunks::LoadStreamHeader(stream, m_type, m_before_mode, m_after_mode);
  if (stream.CheckCount(count, QuaternionTrackKey::STORED_SIZE)) {
    LinkRecord no_links(nullptr);
    FieldReader fields(stream, no_links);
    // Keys are read only when CheckCount accepts count keys of STORED_SIZE bytes each.
    for (int32_t i = 0; i < count; ++i) AddKey()->StoredFields(fields);
  }
  // A stream that went bad drops every key, so a failed read leaves an empty track rather than a
  // partial one.
  if (!stream.IsGood()) m_keys.clear();
  SortKeys();
  ComputeTangents();
}

void QuaternionKeyTrack::Save(SceneStream& stream) const {
  TrackChunks::SaveStreamHeader(stream, m_type, m_before_mode, m_after_mode, GetKeyCount());
  FieldWriter fields(stream);
  for (const auto& key : m_keys) key->StoredFields(fields);
}

int32_t QuaternionKeyTrack::GetMemorySize() const { return 32 + 96 * GetKeyCount(); }

int32_t QuaternionKeyTrack::GetDiskSize() const {
  return TrackChunks::STREAM_HEADER_SIZE + QuaternionTrackKey::STORED_SIZE * GetKeyCount();
}

float QuaternionKeyTrack::EaseInOut(float u, float a, float b) { return ease_curve(u, a, b); }

}  // namespace zel
