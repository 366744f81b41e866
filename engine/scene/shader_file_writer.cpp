/*
 * Appends little-endian fields to a growing byte vector, forming the layout that ShaderFileReader
 * reads back.
 */
#include "engine/scene/shader_file_writer.h"

#include <cstring>

namespace zel {

void ShaderFileWriter::WriteInt32(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  // Least significant byte first, so 0x01020304 is stored as 04 03 02 01.
  for (int32_t shift = 0; shift < 32; shift += 8) {
    m_bytes.push_back(static_cast<uint8_t>(bits >> shift));
  }
}

void ShaderFileWriter::WriteFloat(float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof(bits));
  WriteInt32(static_cast<int32_t>(bits));
}

void ShaderFileWriter::WriteBytes(const void* bytes, int32_t count) {
  // A count of zero or less appends nothing.
  if (count <= 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  m_bytes.insert(m_bytes.end(), p, p + count);
}

}  // namespace zel
