/*
 * Keeps a list of keys whose stored times are relative to the segment offset. Every public tick is
 * converted with wrapped 32-bit arithmetic: tick minus offset on the way in, time plus offset on
 * the way out. Visibility pairs the sorted keys as on/off spans. Adding or moving a key sorts the
 * list again, and the undo record is told when one is set. Load reads offset and key chunks
 * through a table and sorts once at the end.
 */
#include "runtime/time_segment.h"

#include <algorithm>
#include <cstdint>

#include "runtime/chunk_reader.h"
#include "runtime/chunk_table.h"
#include "runtime/chunk_writer.h"
#include "runtime/key.h"
#include "runtime/key_list.h"
#include "runtime/tick_wrap.h"
#include "runtime/undo.h"

namespace {

constexpr uint32_t CHUNK_OFFSET = 0x1000;
constexpr uint32_t CHUNK_KEY = 0x2000;

// The fewest bytes a key chunk takes: header 12, byte version, i32 time, byte flags.
constexpr size_t SMALLEST_KEY_CHUNK = 18;

// The offset of an offset chunk; version 1 stores a second word after it, which nothing
// reads. offset is set only when the whole record was read.
int read_offset(ChunkReaderC* reader, bool with_second_word, int& offset) {
  int32_t stored = 0;
  int result = reader->read_i32(stored);
  // The version-1 second word is read and dropped; a failure on it leaves offset unchanged.
  if (result == IO_OK && with_second_word) {
    int32_t dropped = 0;
    result = reader->read_i32(dropped);
  }
  if (result == IO_OK) offset = stored;
  return result;
}

}  // namespace

TimeSegmentC::~TimeSegmentC() {
  // An undo copy may share its key pointers with a live segment (restore takes them over), so only
  // a segment that is not an undo copy releases them.
  if (!is_undo_copy()) release_keys(m_keys);
}

CoreObjectC* TimeSegmentC::create() { return new TimeSegmentC(); }

EditableC* TimeSegmentC::create_undo_copy() { return new TimeSegmentC(this); }

void TimeSegmentC::copy(EditableC* other) {
  auto* segment = static_cast<TimeSegmentC*>(other);
  // Copying onto itself would clone from the very list being replaced, so it returns early.
  if (segment == this) return;
  m_offset = segment->m_offset;
  replace_keys_by_clones(m_keys, segment->m_keys, !is_undo_copy());
}

void TimeSegmentC::restore(EditableC* other) {
  auto* segment = static_cast<TimeSegmentC*>(other);
  m_offset = segment->m_offset;
  m_keys = segment->m_keys;
}

int TimeSegmentC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_OFFSET, 2);
  writer->write_i32(m_offset);
  const int status = writer->end_chunk();
  // The offset chunk's status goes to save_keys, and every key is written as a version-2 CHUNK_KEY
  // chunk.
  return save_keys(writer, m_keys, 2, [](const KeyC&) { return CHUNK_KEY; }, status);
}

int TimeSegmentC::load(ChunkReaderC* reader) {
  // Both versions of each chunk are accepted. Key versions 1 and 2 load the same way.
  static constexpr ChunkReadC<TimeSegmentC> CHUNKS[] = {
      {CHUNK_OFFSET, 1,
       [](TimeSegmentC& segment, ChunkReaderC* reader) {
         return read_offset(reader, true, segment.m_offset);
       }},
      {CHUNK_OFFSET, 2,
       [](TimeSegmentC& segment, ChunkReaderC* reader) {
         return read_offset(reader, false, segment.m_offset);
       }},
      {CHUNK_KEY, 1,
       [](TimeSegmentC& segment, ChunkReaderC* reader) {
         return load_key_into(segment.m_keys, new KeyC(), reader);
       }},
      {CHUNK_KEY, 2,
       [](TimeSegmentC& segment, ChunkReaderC* reader) {
         return load_key_into(segment.m_keys, new KeyC(), reader);
       }},
  };
  reserve_keys_for_chunk(m_keys, *reader, SMALLEST_KEY_CHUNK);
  bool stopped_by_read = false;
  const int status = load_chunk_table(reader, *this, CHUNKS, &stopped_by_read);
  // A read failure returns at once and leaves the keys in the order they were read.
  if (stopped_by_read) return status;
  // Stored key order is not relied on, so the list is sorted once after every key is in.
  sort_keys();
  return ended_well(status);
}

int TimeSegmentC::get_offset() { return m_offset; }

void TimeSegmentC::set_offset(int offset) { m_offset = offset; }

int TimeSegmentC::get_key_count() { return static_cast<int>(m_keys.size()); }

KeyC* TimeSegmentC::get_key(int index) {
  if (index < 0 || index >= static_cast<int>(m_keys.size())) return nullptr;
  return m_keys[index];
}

void TimeSegmentC::delete_key(int index) { delete_key_at(m_keys, index, m_undo, !is_undo_copy()); }

int TimeSegmentC::get_key_time(int index) {
  KeyC* key = get_key(index);
  if (key == nullptr) return 0;
  // Key time 100 with offset 50 gives 150; a sum past the int32 range wraps instead of
  // overflowing.
  return tick_sum(key->time(), m_offset);
}

void TimeSegmentC::set_key_time(int index, int tick) {
  KeyC* key = get_key(index);
  if (key == nullptr) return;
  UndoC* previous = key->begin_undo(m_undo);
  key->set_time(tick_difference(tick, m_offset));
  key->set_undo(previous);
  // A moved key may break time order, so the list is sorted again. The key's index can change
  // afterwards.
  sort_keys();
}

KeyC* TimeSegmentC::find_key(int tick) {
  // Tick 150 with offset 50 looks for stored time 100; the first match in sorted order wins.
  const int time = tick_difference(tick, m_offset);
  for (KeyC* key : m_keys) {
    if (key->time() == time) return key;
  }
  return nullptr;
}

KeyC* TimeSegmentC::add_key(int tick) {
  auto* key = new KeyC();
  key->set_time(tick_difference(tick, m_offset));
  m_keys.push_back(key);
  sort_keys();
  // The new key is reported as added only when an undo record is set.
  if (m_undo != nullptr) m_undo->record_object(key, UNDO_ADDED);
  return key;
}

void TimeSegmentC::sort_keys() { sort_keys_by_time(m_keys); }

bool TimeSegmentC::is_visible(int tick) {
  const int t = tick_difference(tick, m_offset);
  // Keys pair as (0,1), (2,3) and so on, and each span is half-open. With keys at 10, 20 and 30,
  // tick 15 is visible, tick 20 is not, and tick 35 is not, because key 30 has no partner.
  for (size_t i = 0; i + 1 < m_keys.size(); i += 2) {
    if (m_keys[i]->time() <= t && t < m_keys[i + 1]->time()) return true;
  }
  return false;
}
