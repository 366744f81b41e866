#include "runtime/key_list.h"

#include <algorithm>

#include "runtime/key.h"

namespace {

// The most keys a list makes room for ahead of reading them.
constexpr std::size_t LARGEST_KEY_RESERVE = 256;

}  // namespace

void reserve_keys_for_chunk(std::vector<KeyC*>& keys, const ChunkReaderC& reader,
                            std::size_t smallest_key_chunk) {
  const std::size_t bound =
      std::min<std::size_t>(reader.chunk_size() / smallest_key_chunk, LARGEST_KEY_RESERVE);
  if (keys.capacity() < keys.size() + bound) keys.reserve(keys.size() + bound);
}

void sort_keys_by_time(std::vector<KeyC*>& keys) {
  const auto earlier = [](const KeyC* a, const KeyC* b) { return a->time() < b->time(); };
  if (std::is_sorted(keys.begin(), keys.end(), earlier)) return;
  std::stable_sort(keys.begin(), keys.end(), earlier);
}
