#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class RawKeyList;
class SceneStream;

// One morph key as the scene exporter wrote it (time in seconds). For a target track the first
// value names the morph target; for a weights track there is one value per target.
struct MorphRawKey {
  float Time = 0.0f;
  float Tension = 0.0f;
  float Continuity = 0.0f;
  float Bias = 0.0f;
  float InFromPrevious = 0.0f;
  float InFromNext = 0.0f;
  float OutFromPrevious = 0.0f;
  float OutFromNext = 0.0f;
  std::vector<float> Values;
};

// The raw keys of a morph controller, in stream order. Stored record: the seven shape values,
// the time, an int32 value count and the values.
class MorphRawKeyList {
 public:
  // Bytes of a stored record without its values.
  static constexpr int32_t FIXED_STORED_SIZE = 36;

  MorphRawKeyList() = default;
  MorphRawKeyList(const MorphRawKeyList&) = delete;
  MorphRawKeyList& operator=(const MorphRawKeyList&) = delete;

  // `count` records read at the stream's position; null (and the stream failed) when a count
  // does not fit the bytes left.
  static std::unique_ptr<MorphRawKeyList> Load(SceneStream& stream, int32_t count);
  void Save(SceneStream& stream) const;
  // Bytes Save writes.
  int32_t GetDiskSize() const;
  // Bytes the records take in memory: 48 and 4 a value each.
  int32_t GetMemorySize() const;
  // The key times alone, in the form the timing check and the time range read.
  std::unique_ptr<RawKeyList> ToTimeList() const;

  int32_t GetCount() const { return static_cast<int32_t>(m_keys.size()); }
  MorphRawKey& operator[](int32_t index) { return m_keys[static_cast<size_t>(index)]; }
  const MorphRawKey& operator[](int32_t index) const { return m_keys[static_cast<size_t>(index)]; }
  // Appends a zeroed record and returns it.
  MorphRawKey& Add() { return m_keys.emplace_back(); }

 private:
  std::vector<MorphRawKey> m_keys;
};

}  // namespace zel
