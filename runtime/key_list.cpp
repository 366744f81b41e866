/*
 * Helpers shared by the key lists, which are vectors of key pointers: they reserve room before a
 * load, sort by time, write each key as its own chunk, refill a list with clones, remove one key
 * and release all of them. The owned flag separates a list that releases its keys from one that
 * only drops the pointers.
 */
#include "runtime/key_list.h"

#include <algorithm>

#include "runtime/chunk_writer.h"
#include "runtime/key.h"
#include "runtime/undo.h"

namespace {

// The most keys a list makes room for ahead of reading them.
constexpr std::size_t LARGEST_KEY_RESERVE = 256;

}  // namespace

void reserve_keys_for_chunk(std::vector<KeyC*>& keys, const ChunkReaderC& reader,
                            std::size_t smallest_key_chunk) {
  // For example, a 1000-byte chunk with keys of at least 12 bytes allows 83 more; any chunk
  // allowing more than 256 is capped at 256.
  const std::size_t bound =
      std::min<std::size_t>(reader.chunk_size() / smallest_key_chunk, LARGEST_KEY_RESERVE);
  if (keys.capacity() < keys.size() + bound) keys.reserve(keys.size() + bound);
}

void sort_keys_by_time(std::vector<KeyC*>& keys) {
  const auto earlier = [](const KeyC* a, const KeyC* b) { return a->time() < b->time(); };
  // Leaving early when the list is already in order keeps stable_sort from running at all.
  if (std::is_sorted(keys.begin(), keys.end(), earlier)) return;
  std::stable_sort(keys.begin(), keys.end(), earlier);
}

int save_keys(ChunkWriterC* writer, const std::vector<KeyC*>& keys, uint32_t version,
              uint32_t (*chunk_id)(const KeyC& key), int status) {
  for (KeyC* key : keys) {
    writer->begin_chunk(chunk_id(*key), version);
    key->save(writer);
    status = writer->end_chunk();
  }
  return status;
}

void replace_keys_by_clones(std::vector<KeyC*>& keys, const std::vector<KeyC*>& source,
                            bool owned) {
  // A list that is not owned shares its keys with another list, so it only forgets them.
  if (owned) {
    release_keys(keys);
  } else {
    keys.clear();
  }
  keys.reserve(source.size());
  for (KeyC* key : source) keys.push_back(static_cast<KeyC*>(key->clone()));
}

void delete_key_at(std::vector<KeyC*>& keys, int index, UndoC* undo, bool owned) {
  if (index < 0 || index >= static_cast<int>(keys.size())) return;
  KeyC* key = keys[index];
  keys.erase(keys.begin() + index);
  // The undo record now holds the key, so the key is not released even when the list owns it.
  if (undo != nullptr) {
    undo->record_object(key, UNDO_REMOVED);
  } else if (owned) {
    key->release();
  }
}

void release_keys(std::vector<KeyC*>& keys) {
  for (KeyC* key : keys) key->release();
  keys.clear();
}
