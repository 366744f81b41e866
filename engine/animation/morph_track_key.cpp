/*
 * Stores morph track keys in two forms, chunk files through the chunk reader and writer, and scene
 * streams. StoredFields is the single field list that drives both directions of both forms. Each
 * derived key first runs the shared part through TrackKey, then adds its own source: a target
 * index, or one float per target of the owner. Chunk forms return a status and stop at the first
 * failure; stream forms go by the stream's own state.
 */
#include "engine/animation/morph_track_key.h"

#include "engine/animation/chunk_fields.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"

namespace zel {

int TrackKey::SaveChunk(ChunkWriterC& writer, int32_t) const {
  ChunkFieldWriter fields(writer);
  // The walk only reads the fields; StoredFields is one list for reading and writing.
  const_cast<TrackKey*>(this)->StoredFields(fields);
  return fields.Status();
}

int TrackKey::LoadChunk(ChunkReaderC& reader, int32_t) {
  ChunkFieldReader fields(reader);
  StoredFields(fields);
  return fields.Status();
}

void TrackKey::Save(SceneStream& stream, int32_t) const {
  FieldWriter fields(stream);
  const_cast<TrackKey*>(this)->StoredFields(fields);
}

void TrackKey::Load(SceneStream& stream, int32_t) {
  // The shared fields are plain numbers with no ids to link, so the reader gets a link record
  // built from null.
  LinkRecord no_links(nullptr);
  FieldReader fields(stream, no_links);
  StoredFields(fields);
}

int TargetTrackKey::SaveChunk(ChunkWriterC& writer, int32_t targets) const {
  const int status = TrackKey::SaveChunk(writer, targets);
  // The target index is written only when the shared part succeeded; otherwise the earlier failing
  // status is passed on.
  return status == IO_OK ? writer.write_i32(m_target) : status;
}

int TargetTrackKey::LoadChunk(ChunkReaderC& reader, int32_t targets) {
  const int status = TrackKey::LoadChunk(reader, targets);
  return status == IO_OK ? reader.read_i32(m_target) : status;
}

void TargetTrackKey::Save(SceneStream& stream, int32_t targets) const {
  TrackKey::Save(stream, targets);
  stream.WriteInt32(m_target);
}

void TargetTrackKey::Load(SceneStream& stream, int32_t targets) {
  TrackKey::Load(stream, targets);
  m_target = stream.ReadInt32();
}

float WeightsTrackKey::GetWeight(int32_t index) const {
  return index >= 0 && index < GetWeightCount() ? m_weights[static_cast<size_t>(index)] : 0.0f;
}

void WeightsTrackKey::SetWeight(int32_t index, float value) {
  if (index >= 0 && index < GetWeightCount()) m_weights[static_cast<size_t>(index)] = value;
}

int WeightsTrackKey::SaveChunk(ChunkWriterC& writer, int32_t targets) const {
  int status = TrackKey::SaveChunk(writer, targets);
  // GetWeight gives 0 past the key's own weights, so 3 targets with a 2-weight key write w0, w1,
  // 0.
  for (int32_t i = 0; i < targets && status == IO_OK; ++i) {
    status = writer.write_float(GetWeight(i));
  }
  return status;
}

int WeightsTrackKey::LoadChunk(ChunkReaderC& reader, int32_t targets) {
  m_weights.clear();
  int status = TrackKey::LoadChunk(reader, targets);
  // One weight at a time: a count from a damaged chunk never sizes anything.
  for (int32_t i = 0; i < targets && status == IO_OK; ++i) {
    float weight = 0.0f;
    status = reader.read_float(weight);
    if (status == IO_OK) m_weights.push_back(weight);
  }
  return status;
}

void WeightsTrackKey::Save(SceneStream& stream, int32_t targets) const {
  TrackKey::Save(stream, targets);
  for (int32_t i = 0; i < targets; ++i) stream.WriteFloat(GetWeight(i));
}

void WeightsTrackKey::Load(SceneStream& stream, int32_t targets) {
  TrackKey::Load(stream, targets);
  m_weights.clear();
  // Four bytes per weight must remain; otherwise the key keeps no weights.
  if (!stream.CheckCount(targets, 4)) return;
  m_weights.resize(static_cast<size_t>(targets));
  stream.ReadFloats(m_weights.data(), targets);
}

}  // namespace zel
