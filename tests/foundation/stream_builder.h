#pragma once

// Builds scene-stream bytes field by field, independently of the engine's writer, so reader
// tests can make exactly the blocks they need (odd ids, marks, old keys, truncations).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zel_test {

class StreamBuilder {
 public:
  StreamBuilder& Int32(int32_t v) { return UInt32(static_cast<uint32_t>(v)); }
  StreamBuilder& UInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  StreamBuilder& Float(float f) {
    uint32_t bits;
    memcpy(&bits, &f, 4);
    return UInt32(bits);
  }
  StreamBuilder& Byte(uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  // int32 length and the bytes; "" writes length 0.
  StreamBuilder& String(const std::string& s) {
    Int32(static_cast<int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  StreamBuilder& TopLevel() { return String("Top Level"); }
  // Class key and the Object part of a record.
  StreamBuilder& ObjectPart(const std::string& key, uint32_t stored_id, const std::string& name,
                            uint8_t host_linked, int32_t id, uint32_t controller_id) {
    String(key).UInt32(stored_id).String(name).Byte(host_linked).Int32(id);
    return UInt32(controller_id);
  }
  // The Controller part after the Object part.
  StreamBuilder& ControllerPart(int32_t repeat, float min_time, float max_time, float phase,
                                float frequency, int32_t mode, uint32_t object_id,
                                uint32_t next_id) {
    Int32(repeat).Float(min_time).Float(max_time).Float(phase).Float(frequency).Int32(mode);
    return UInt32(object_id).UInt32(next_id);
  }
  // The EffectState part after the Object part.
  StreamBuilder& EffectPart(uint32_t target_id, uint32_t next_id) {
    return UInt32(target_id).UInt32(next_id);
  }
  // The 21-byte file header with the given version text ("1.06").
  static std::vector<uint8_t> Header(const std::string& version) {
    std::string text = "Vexor3D Version " + version;
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
  }

  std::vector<uint8_t> bytes;
};

}  // namespace zel_test
