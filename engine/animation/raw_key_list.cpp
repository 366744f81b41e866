/*
 * Reads and writes the exporter's raw key records. One template walks a record's fields in stored
 * order and is driven by a reader or a writer adapter over the scene stream, so Load and Save
 * share a single field list. RecordSize counts the same bytes by hand and must change with that
 * walk, since Load checks counts against it.
 */
#include "engine/animation/raw_key_list.h"

#include "engine/foundation/scene_stream.h"

namespace zel {

namespace {

// Reads or writes one record field by field in stored order, so the two can never disagree.
template <class Stream, class Key>
void WalkRecord(Stream& io, Key& key, const RawKeyLayout& layout, int32_t type) {
  io.Float(key.Time);
  if (layout.ValueReserved) io.Word(key.ValueReserved);
  for (int32_t c = 0; c < layout.Channels; ++c) io.Float(key.Values[static_cast<size_t>(c)]);
  if (layout.Rotation) io.Int(key.Spins);
  // Rotation layouts always take this branch, so a rotation record never carries Bezier flags or
  // tangents.
  if (layout.Rotation || type == RawKeyList::TCB) {
    io.Float(key.EaseIn);
    io.Float(key.EaseOut);
    io.Float(key.Tension);
    io.Float(key.Continuity);
    io.Float(key.Bias);
  } else if (type == RawKeyList::BEZIER) {
    io.Word(key.Flags);
    // All in-tangents, channel by channel, then all out-tangents; 12 bytes each.
    for (auto* tangents : {&key.InTangents, &key.OutTangents}) {
      for (int32_t c = 0; c < layout.Channels; ++c) {
        auto& tangent = (*tangents)[static_cast<size_t>(c)];
        io.Word(tangent.Reserved);
        io.Float(tangent.Time);
        io.Float(tangent.Value);
      }
    }
  }
}

struct RecordReader {
  SceneStream& Stream;
  void Float(float& v) { v = Stream.ReadFloat(); }
  void Word(uint32_t& v) { v = Stream.ReadUInt32(); }
  void Int(int32_t& v) { v = Stream.ReadInt32(); }
};

struct RecordWriter {
  SceneStream& Stream;
  void Float(float v) { Stream.WriteFloat(v); }
  void Word(uint32_t v) { Stream.WriteUInt32(v); }
  void Int(int32_t v) { Stream.WriteInt32(v); }
};

}  // namespace

int32_t RawKeyList::RecordSize(const RawKeyLayout& layout, int32_t type) {
  const int32_t value = 4 * layout.Channels + (layout.ValueReserved ? 4 : 0);
  // Rotation records ignore the type: with 4 channels and no reserved word, 4 + 16 + 4 + 20 = 44.
  if (layout.Rotation) return 4 + value + 4 + 20;
  switch (type) {
    case HOLD:
    case LINEAR:
      return 4 + value;
    case TCB:
      return 4 + value + 20;
    case BEZIER:
      // Example: 3 channels and no reserved word give 4 + 12 + 4 + 72 = 92 bytes.
      return 4 + value + 4 + 2 * 12 * layout.Channels;
    default:
      return 0;
  }
}

std::unique_ptr<RawKeyList> RawKeyList::Load(SceneStream& stream, const RawKeyLayout& layout,
                                             int32_t type, int32_t count) {
  if (!stream.CheckCount(count, RecordSize(layout, type))) return nullptr;
  auto list = std::make_unique<RawKeyList>();
  // For a type without keys nothing is read and the count is dropped: the list comes back empty.
  if (!HoldsKeys(layout, type)) return list;
  list->m_keys.reserve(static_cast<size_t>(count));
  RecordReader reader{stream};
  for (int32_t i = 0; i < count; ++i) WalkRecord(reader, list->Add(), layout, type);
  return list;
}

void RawKeyList::Save(SceneStream& stream, const RawKeyLayout& layout, int32_t type) const {
  // Writes nothing for such a type, matching Load.
  if (!HoldsKeys(layout, type)) return;
  RecordWriter writer{stream};
  for (const RawKey& key : m_keys) WalkRecord(writer, key, layout, type);
}

RawKey& RawKeyList::Add() { return m_keys.emplace_back(); }

}  // namespace zel
