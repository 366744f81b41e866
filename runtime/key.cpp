/*
 * A key is a time and flags: copy and restore move just those two, and the key record carries a
 * version byte so records of version 1 still read.
 */
#include "runtime/key.h"

#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"

CoreObjectC* KeyC::create() { return new KeyC(); }

EditableC* KeyC::create_undo_copy() { return new KeyC(this); }

void KeyC::copy(EditableC* other) {
  auto* key = static_cast<KeyC*>(other);
  m_time = key->m_time;
  m_flags = key->m_flags;
}

// Restore and copy are the same for a plain key; the kind is never copied.
void KeyC::restore(EditableC* other) { copy(other); }

int KeyC::save(ChunkWriterC* writer) {
  writer->write_u8(2);
  writer->write_i32(m_time);
  // The transient bit is masked off: flags 0x03 are stored as 0x02.
  return writer->write_u8(static_cast<uint8_t>(m_flags & ~KEY_TRANSIENT));
}

int KeyC::load(ChunkReaderC* reader) {
  uint8_t version = 0;
  int status = reader->read_u8(version);
  if (status != IO_OK) return status;
  if (version == 1) {
    // Version 1 carried a list of floats that no one reads any more.
    uint8_t float_count = 0;
    status = reader->read_u8(float_count);
    for (int i = 0; status == IO_OK && i < float_count; ++i) {
      float skipped = 0.0f;
      status = reader->read_float(skipped);
    }
    if (status != IO_OK) return status;
  } else if (version != 2) {
    // An unknown version reads nothing more, leaves the key as it was and reports success.
    return IO_OK;
  }
  int32_t time = 0;
  uint8_t flags = 0;
  status = reader->read_i32(time);
  if (status == IO_OK) status = reader->read_u8(flags);
  if (status != IO_OK) return status;
  // Assigned only after both reads succeed, so a cut record changes nothing.
  m_time = time;
  m_flags = flags;
  return IO_OK;
}

int KeyC::get_time() { return m_time; }
void KeyC::set_time(int time) { m_time = time; }
void KeyC::set_flags(int flags) { m_flags = flags; }
void KeyC::add_flags(int bits) { m_flags |= bits; }
void KeyC::del_flags(int bits) { m_flags &= ~bits; }
void KeyC::toggle_flags(int bits) { m_flags ^= bits; }
int KeyC::get_flags() { return m_flags; }
