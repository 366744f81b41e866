#include "runtime/time_segment.h"

#include <algorithm>
#include <cstdint>

#include "runtime/chunk_depth_guard.h"
#include "runtime/chunk_reader.h"
#include "runtime/chunk_writer.h"
#include "runtime/key.h"
#include "runtime/undo.h"

namespace {

constexpr uint32_t CHUNK_OFFSET = 0x1000;
constexpr uint32_t CHUNK_KEY = 0x2000;

// The fewest bytes a key chunk takes: header 12, byte version, i32 time, byte flags.
constexpr size_t SMALLEST_KEY_CHUNK = 18;
constexpr size_t LARGEST_KEY_RESERVE = 64;

// tick - offset without signed overflow; the result wraps like the 32-bit arithmetic of
// stored documents.
int relative(int tick, int offset) {
  return static_cast<int>(static_cast<uint32_t>(tick) - static_cast<uint32_t>(offset));
}

}  // namespace

TimeSegmentC::~TimeSegmentC() {
  if (is_undo_copy()) return;
  for (KeyC* key : m_keys) key->release();
}

CoreObjectC* TimeSegmentC::create() { return new TimeSegmentC(); }

EditableC* TimeSegmentC::create_undo_copy() { return new TimeSegmentC(this); }

void TimeSegmentC::copy(EditableC* other) {
  auto* segment = static_cast<TimeSegmentC*>(other);
  if (segment == this) return;
  m_offset = segment->m_offset;
  if (!is_undo_copy()) {
    for (KeyC* key : m_keys) key->release();
  }
  m_keys.clear();
  for (KeyC* key : segment->m_keys) m_keys.push_back(static_cast<KeyC*>(key->clone()));
}

void TimeSegmentC::restore(EditableC* other) {
  auto* segment = static_cast<TimeSegmentC*>(other);
  m_offset = segment->m_offset;
  m_keys = segment->m_keys;
}

int TimeSegmentC::save(ChunkWriterC* writer) {
  writer->begin_chunk(CHUNK_OFFSET, 2);
  writer->write_i32(m_offset);
  int status = writer->end_chunk();
  for (KeyC* key : m_keys) {
    writer->begin_chunk(CHUNK_KEY, 2);
    key->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

int TimeSegmentC::load(ChunkReaderC* reader) {
  ChunkDepthGuardC depth_guard(reader);
  // Room for the keys the chunk can hold at once, capped so a chunk that only claims to
  // be large reserves little.
  const size_t key_bound = std::min<size_t>(reader->chunk_size() / SMALLEST_KEY_CHUNK,
                                            LARGEST_KEY_RESERVE);
  if (m_keys.capacity() < m_keys.size() + key_bound) m_keys.reserve(m_keys.size() + key_bound);
  int status;
  while ((status = reader->enter_chunk()) == IO_OK) {
    int result = IO_OK;
    const uint32_t id = reader->chunk_id();
    const uint32_t version = reader->chunk_version();
    if (id == CHUNK_OFFSET && (version == 1 || version == 2)) {
      int32_t offset = 0;
      result = reader->read_i32(offset);
      if (result == IO_OK && version == 1) {
        int32_t dropped = 0;
        result = reader->read_i32(dropped);
      }
      if (result == IO_OK) m_offset = offset;
    } else if (id == CHUNK_KEY && (version == 1 || version == 2)) {
      auto* key = new KeyC();
      result = key->load(reader);
      if (result == IO_OK) {
        m_keys.push_back(key);
      } else {
        key->release();
      }
    }
    if (result != IO_OK && result != IO_END) return result;
    reader->leave_chunk();
  }
  sort_keys();
  return status == IO_END ? IO_OK : status;
}

int TimeSegmentC::get_offset() { return m_offset; }

void TimeSegmentC::set_offset(int offset) { m_offset = offset; }

int TimeSegmentC::get_key_count() { return static_cast<int>(m_keys.size()); }

KeyC* TimeSegmentC::get_key(int index) {
  if (index < 0 || index >= static_cast<int>(m_keys.size())) return nullptr;
  return m_keys[index];
}

void TimeSegmentC::delete_key(int index) {
  KeyC* key = get_key(index);
  if (key == nullptr) return;
  m_keys.erase(m_keys.begin() + index);
  if (m_undo != nullptr) {
    m_undo->record_object(key, UNDO_REMOVED);
  } else if (!is_undo_copy()) {
    key->release();
  }
}

int TimeSegmentC::get_key_time(int index) {
  KeyC* key = get_key(index);
  if (key == nullptr) return 0;
  return static_cast<int>(static_cast<uint32_t>(key->time()) + static_cast<uint32_t>(m_offset));
}

void TimeSegmentC::set_key_time(int index, int tick) {
  KeyC* key = get_key(index);
  if (key == nullptr) return;
  UndoC* previous = key->begin_undo(m_undo);
  key->set_time(relative(tick, m_offset));
  key->set_undo(previous);
  sort_keys();
}

KeyC* TimeSegmentC::find_key(int tick) {
  const int time = relative(tick, m_offset);
  for (KeyC* key : m_keys) {
    if (key->time() == time) return key;
  }
  return nullptr;
}

KeyC* TimeSegmentC::add_key(int tick) {
  auto* key = new KeyC();
  key->set_time(relative(tick, m_offset));
  m_keys.push_back(key);
  sort_keys();
  if (m_undo != nullptr) m_undo->record_object(key, UNDO_ADDED);
  return key;
}

void TimeSegmentC::sort_keys() {
  const auto earlier = [](const KeyC* a, const KeyC* b) { return a->time() < b->time(); };
  // Stored keys come in order nearly always; the check spares the sort its buffer.
  if (std::is_sorted(m_keys.begin(), m_keys.end(), earlier)) return;
  std::stable_sort(m_keys.begin(), m_keys.end(), earlier);
}

bool TimeSegmentC::is_visible(int tick) {
  const int64_t t = static_cast<int64_t>(tick) - m_offset;
  for (size_t i = 0; i + 1 < m_keys.size(); i += 2) {
    if (m_keys[i]->time() <= t && t < m_keys[i + 1]->time()) return true;
  }
  return false;
}
