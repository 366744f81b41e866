#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/chunk_reader.h"

class ChunkWriterC;
class KeyC;
class UndoC;

// The key lists of time segments and keyframe controllers: how their keys are read, kept in
// time order, written, copied, removed and released. A list owns its keys unless its owner is
// an undo copy, which shares its source's keys and never releases them.

// Makes room in keys for as many more keys as the open chunk can hold, given the fewest
// bytes a key chunk of the list takes: a document holds hundreds of thousands of keys, and
// room at once spares each list its growing steps. Capped, so a chunk that only claims to be
// large reserves little.
void reserve_keys_for_chunk(std::vector<KeyC*>& keys, const ChunkReaderC& reader,
                            std::size_t smallest_key_chunk);

// Reads key, made by the caller for the list, from the open chunk: appended when its load
// succeeds, released otherwise (a failed record has recorded no pointer patch). Answers the
// load's status.
template <typename Key>
int load_key_into(std::vector<KeyC*>& keys, Key* key, ChunkReaderC* reader) {
  const int status = key->Key::load(reader);  // the key is made here: no virtual call
  if (status == IO_OK) {
    keys.push_back(key);
  } else {
    key->release();
  }
  return status;
}

// Sorts by time, stably, so keys on one time keep their order and a save after a load
// repeats it. Stored and added keys come in order nearly always: one pass finds that and
// spares the sort its buffer; a list out of order, however long, is sorted in n log n.
void sort_keys_by_time(std::vector<KeyC*>& keys);

// Writes each key as a chunk of its own: chunk_id tells the id from the key, version is every
// key chunk's. Answers the last key chunk's status, or status when there are no keys.
int save_keys(ChunkWriterC* writer, const std::vector<KeyC*>& keys, uint32_t version,
              uint32_t (*chunk_id)(const KeyC& key), int status);

// Replaces keys by clones of source's keys; the keys held before are released when owned.
void replace_keys_by_clones(std::vector<KeyC*>& keys, const std::vector<KeyC*>& source, bool owned);

// Removes key index (nothing for an index outside the list). With an undo record the record
// receives the key; without one the key is released when owned.
void delete_key_at(std::vector<KeyC*>& keys, int index, UndoC* undo, bool owned);

// Releases every key and empties the list.
void release_keys(std::vector<KeyC*>& keys);
