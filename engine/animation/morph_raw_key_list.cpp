/*
 * Reads, writes and sizes the raw morph keys in their stored record layout, and derives a
 * time-only list from them. Load checks the record count against the bytes left before reserving,
 * then checks each key's value count the same way before resizing. A damaged count therefore never
 * sizes a vector past what the stream holds. Save writes the fields in the order Load reads them,
 * and GetDiskSize sums exactly what Save writes.
 */
#include "engine/animation/morph_raw_key_list.h"

#include "engine/animation/raw_key_list.h"
#include "engine/foundation/scene_stream.h"

namespace zel {

std::unique_ptr<MorphRawKeyList> MorphRawKeyList::Load(SceneStream& stream, int32_t count) {
  // Each record takes at least FIXED_STORED_SIZE bytes, so 10 records need 360 bytes left before
  // anything is reserved.
  if (!stream.CheckCount(count, FIXED_STORED_SIZE)) return nullptr;
  auto list = std::make_unique<MorphRawKeyList>();
  list->m_keys.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    MorphRawKey& key = list->Add();
    // The seven shape values come first and the time last, unlike the struct's field order.
    key.Tension = stream.ReadFloat();
    key.Continuity = stream.ReadFloat();
    key.Bias = stream.ReadFloat();
    key.InFromPrevious = stream.ReadFloat();
    key.InFromNext = stream.ReadFloat();
    key.OutFromPrevious = stream.ReadFloat();
    key.OutFromNext = stream.ReadFloat();
    key.Time = stream.ReadFloat();
    const int32_t values = stream.ReadInt32();
    // Values take four bytes each, so a count of 3 needs 12 bytes left; a count that does not fit
    // drops the whole list.
    if (!stream.CheckCount(values, 4)) return nullptr;
    key.Values.resize(static_cast<size_t>(values));
    stream.ReadFloats(key.Values.data(), values);
  }
  // No partial list is returned when a read has failed the stream.
  return stream.IsGood() ? std::move(list) : nullptr;
}

void MorphRawKeyList::Save(SceneStream& stream) const {
  for (const MorphRawKey& key : m_keys) {
    stream.WriteFloat(key.Tension);
    stream.WriteFloat(key.Continuity);
    stream.WriteFloat(key.Bias);
    stream.WriteFloat(key.InFromPrevious);
    stream.WriteFloat(key.InFromNext);
    stream.WriteFloat(key.OutFromPrevious);
    stream.WriteFloat(key.OutFromNext);
    stream.WriteFloat(key.Time);
    stream.WriteInt32(static_cast<int32_t>(key.Values.size()));
    for (float value : key.Values) stream.WriteFloat(value);
  }
}

int32_t MorphRawKeyList::GetDiskSize() const {
  int32_t size = 0;
  for (const MorphRawKey& key : m_keys) {
    // A key with 5 values takes 36 + 20 = 56 bytes: seven shape floats, the time, the int32 count
    // and 4 bytes per value.
    size += FIXED_STORED_SIZE + 4 * static_cast<int32_t>(key.Values.size());
  }
  return size;
}

int32_t MorphRawKeyList::GetMemorySize() const {
  int32_t size = 0;
  for (const MorphRawKey& key : m_keys) size += 48 + 4 * static_cast<int32_t>(key.Values.size());
  return size;
}

std::unique_ptr<RawKeyList> MorphRawKeyList::ToTimeList() const {
  auto times = std::make_unique<RawKeyList>();
  for (const MorphRawKey& key : m_keys) times->Add().Time = key.Time;
  return times;
}

}  // namespace zel
