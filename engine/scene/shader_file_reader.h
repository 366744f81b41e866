#pragma once

#include <cstdint>
#include <memory>

namespace zel {

// Reads the little-endian body of a shader program file held in memory (not owned). The file
// comes from outside: every read is checked against the bytes left, and a read past the end
// makes the reader fail (sticky) and gives zeros.
class ShaderFileReader {
 public:
  ShaderFileReader(const uint8_t* data, int32_t size);

  bool IsGood() const { return !m_failed; }
  void Fail() { m_failed = true; }
  int32_t GetRemaining() const { return m_failed ? 0 : m_size - m_position; }
  int32_t ReadInt32();
  float ReadFloat();
  // A count of `element_size`-byte elements: true when 0 <= count and the bytes are there;
  // otherwise the reader fails.
  bool CheckCount(int32_t count, int32_t element_size);
  // `length` bytes as a new NUL-terminated text; null (and failed) when they are not there.
  std::unique_ptr<char[]> ReadText(int32_t length);

 private:
  const uint8_t* m_data;
  int32_t m_size;
  int32_t m_position = 0;
  bool m_failed = false;
};

}  // namespace zel
