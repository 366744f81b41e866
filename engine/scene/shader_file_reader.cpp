/*
 * Reads int32, float and text fields in order from a byte range with a read position and a sticky
 * failure flag. Every read checks the bytes left first; once any check fails, every later read
 * returns zero or null.
 */
#include "engine/scene/shader_file_reader.h"

#include <cstring>

namespace zel {

// A null buffer or a negative size becomes size 0, so the first read fails.
ShaderFileReader::ShaderFileReader(const uint8_t* data, int32_t size)
    : m_data(data), m_size(data && size > 0 ? size : 0) {}

int32_t ShaderFileReader::ReadInt32() {
  // Comparing against the bytes left, rather than adding 4 to the position, cannot overflow.
  if (m_failed || m_size - m_position < 4) {
    m_failed = true;
    return 0;
  }
  const uint8_t* p = m_data + m_position;
  m_position += 4;
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

float ShaderFileReader::ReadFloat() {
  const uint32_t bits = static_cast<uint32_t>(ReadInt32());
  float value;
  // Reinterprets the four bytes as the float's bit pattern, matching ShaderFileWriter::WriteFloat.
  memcpy(&value, &bits, sizeof(value));
  return value;
}

bool ShaderFileReader::CheckCount(int32_t count, int32_t element_size) {
  // The 64-bit product keeps a large count times the element size from wrapping past the check.
  if (m_failed || count < 0 || element_size <= 0 ||
      static_cast<int64_t>(count) * element_size > m_size - m_position) {
    m_failed = true;
    return false;
  }
  return true;
}

std::unique_ptr<char[]> ShaderFileReader::ReadText(int32_t length) {
  if (!CheckCount(length, 1)) return nullptr;
  // One byte more than the length, for the terminating NUL; length 0 gives an empty text.
  auto text = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
  if (length > 0) memcpy(text.get(), m_data + m_position, static_cast<size_t>(length));
  text[static_cast<size_t>(length)] = '\0';
  m_position += length;
  return text;
}

}  // namespace zel
