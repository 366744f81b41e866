#pragma once

#include <cstddef>
#include <vector>

#include "runtime/chunk_reader.h"

class KeyC;

// The key lists of time segments and keyframe controllers: how their stored keys are read
// and kept in time order.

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
