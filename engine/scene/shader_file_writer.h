#pragma once

#include <cstdint>
#include <vector>

namespace zel {

// Builds the little-endian body of a shader program file in memory.
class ShaderFileWriter {
 public:
  void WriteInt32(int32_t value);
  void WriteFloat(float value);
  void WriteBytes(const void* bytes, int32_t count);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

}  // namespace zel
