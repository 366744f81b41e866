#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

class SceneStream;

// A tangent of a Bezier raw key: time as a fraction of the segment, value as an offset from the
// key's value. The reserved word is carried through unread.
struct RawKeyTangent {
  uint32_t Reserved = 0;
  float Time = 0.0f;
  float Value = 0.0f;
};

// One key as the scene exporter wrote it (time in seconds). Which fields a record stores
// depends on the controller's interpolation type and value layout (RawKeyLayout).
struct RawKey {
  static constexpr int32_t MAX_CHANNELS = 4;
  // Bezier flags: the segment that ends at this key holds / the one that starts at it holds.
  static constexpr uint32_t HOLD_INCOMING = 0x2;
  static constexpr uint32_t HOLD_OUTGOING = 0x4;

  float Time = 0.0f;
  uint32_t ValueReserved = 0;
  std::array<float, MAX_CHANNELS> Values{};
  float EaseIn = 0.0f;
  float EaseOut = 0.0f;
  float Tension = 0.0f;
  float Continuity = 0.0f;
  float Bias = 0.0f;
  uint32_t Flags = 0;
  // Extra full turns of the segment that ends at this key (rotation records only).
  int32_t Spins = 0;
  std::array<RawKeyTangent, MAX_CHANNELS> InTangents{};
  std::array<RawKeyTangent, MAX_CHANNELS> OutTangents{};
};

// How a controller class stores the value of its records: the channel count and whether a
// reserved word precedes the channels. Rotation records have one form whatever the
// interpolation type: the value, the spins, then the ease and TCB values.
struct RawKeyLayout {
  int32_t Channels = 1;
  bool ValueReserved = false;
  bool Rotation = false;
};

// The raw keys of one track controller, all of one record layout, in stream order.
class RawKeyList {
 public:
  // Interpolation types the records are stored for (the controller's interpolation type).
  static constexpr int32_t HOLD = 0;
  static constexpr int32_t LINEAR = 1;
  static constexpr int32_t TCB = 2;
  static constexpr int32_t BEZIER = 3;

  RawKeyList() = default;
  RawKeyList(const RawKeyList&) = delete;
  RawKeyList& operator=(const RawKeyList&) = delete;
  virtual ~RawKeyList() = default;

  // True for the interpolation types whose records hold keys; the records of any other type
  // are 0 bytes long and give nothing to read.
  static bool HoldsKeys(int32_t type) { return type >= HOLD && type <= BEZIER; }
  static bool HoldsKeys(const RawKeyLayout& layout, int32_t type) {
    return layout.Rotation || HoldsKeys(type);
  }
  // Bytes of one record of the layout under the interpolation type.
  static int32_t RecordSize(const RawKeyLayout& layout, int32_t type);

  // A list of `count` records read at the stream's position; null (and the stream failed) when
  // the count does not fit the bytes left. Records of a type that holds no keys are not kept.
  static std::unique_ptr<RawKeyList> Load(SceneStream& stream, const RawKeyLayout& layout,
                                          int32_t type, int32_t count);
  // The records, each of RecordSize bytes.
  void Save(SceneStream& stream, const RawKeyLayout& layout, int32_t type) const;

  int32_t GetCount() const { return static_cast<int32_t>(m_keys.size()); }
  RawKey& operator[](int32_t index) { return m_keys[static_cast<size_t>(index)]; }
  const RawKey& operator[](int32_t index) const { return m_keys[static_cast<size_t>(index)]; }
  // Appends a zeroed record and returns it.
  RawKey& Add();

 private:
  std::vector<RawKey> m_keys;
};

}  // namespace zel
