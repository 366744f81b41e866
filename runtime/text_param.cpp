/*
 * Keeps a parameter's text and carries it through creation, undo copies, the chunk stream and
 * value calls. The text is never keyed, so set_val writes straight into the string and then
 * notifies the owner at the given time. Saving writes the common header and then one value chunk.
 * Loading hands each chunk id to a lambda that reads only the value chunk.
 */
#include "runtime/text_param.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/chunk_writer.h"

namespace {

constexpr uint32_t CHUNK_VALUE = 0x7000;

}  // namespace

TextParamC* TextParamC::create(ParamGroupC* owner, const char* name, const char* text, int id,
                               int style) {
  auto* param = new TextParamC();
  param->init(owner, name, id, style, false);
  // A null text becomes empty, so the string is never built from a null pointer.
  param->m_text = text != nullptr ? text : "";
  return param;
}

CoreObjectC* TextParamC::create() { return new TextParamC(); }

EditableC* TextParamC::create_undo_copy() { return new TextParamC(this); }

void TextParamC::copy(EditableC* other) {
  auto* param = static_cast<TextParamC*>(other);
  copy_base(*param);
  m_text = param->m_text;
}

void TextParamC::restore(EditableC* other) {
  auto* param = static_cast<TextParamC*>(other);
  restore_base(*param);
  m_text = param->m_text;
}

int TextParamC::save(ChunkWriterC* writer) {
  save_header(writer, false);
  writer->begin_chunk(CHUNK_VALUE, 1);
  // Longer texts are cut: a 1500-byte text saves only its first 1024 bytes.
  writer->write_string(m_text.substr(0, TEXT_LIMIT).c_str());
  return writer->end_chunk();
}

int TextParamC::load(ChunkReaderC* reader) {
  return load_chunks(reader, false, [this, reader](uint32_t id) {
    if (id != CHUNK_VALUE) return IO_OK;
    // The buffer holds TEXT_LIMIT bytes plus a terminator. The member changes only when the read
    // succeeds.
    std::vector<char> text(TEXT_LIMIT + 1, '\0');
    const int status = reader->read_string(text.data(), static_cast<uint32_t>(text.size()));
    if (status == IO_OK) m_text = text.data();
    return status;
  });
}

int TextParamC::get_type() { return PARAM_TYPE_TEXT; }
void TextParamC::set_increment(float) {}
float TextParamC::get_increment() { return 1.0f; }
bool TextParamC::get_min_max(float*, float*) { return false; }

int TextParamC::set_val(int time, const char* text) {
  m_text = text != nullptr ? text : "";
  return notify_owner(time);
}

const char* TextParamC::get_val(int, char* buffer, int buffer_size) {
  if (buffer != nullptr && buffer_size > 0) {
    // Always terminated: a text that does not fit is cut one byte short of the buffer.
    const size_t size = static_cast<size_t>(buffer_size);
    // Buffer size 4 and text "hello": length is 3, so "hel" is copied and byte 3 becomes the zero.
    const size_t length = std::min(m_text.size(), size - 1);
    std::memcpy(buffer, m_text.data(), length);
    std::memset(buffer + length, 0, size - length);
  }
  return m_text.c_str();
}
