// document_seeds DOCUMENT FOLDER MOST_BYTES: splits a document into the seeds of the document
// loader's fuzzer. Each top-level chunk of at most MOST_BYTES becomes one seed "chunk_NNN"
// (numbered in document order, without the document's magic, which the fuzzer puts in front
// of every input); the fuzzer's cross-over joins them again. Larger chunks are left out: a
// seed that big would make every run of the fuzzer slow. The chunks are found by the runtime's
// own reader; the tool fails when the document does not walk cleanly, when it has no chunk
// small enough, or when a file cannot be written.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/chunk_reader.h"
#include "runtime/mem_chunk_reader.h"
#include "tests/whole_file.h"

using Bytes = std::vector<uint8_t>;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s DOCUMENT FOLDER MOST_BYTES\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[2];
  char* end = nullptr;
  const unsigned long most = std::strtoul(argv[3], &end, 10);
  if (end == argv[3] || *end != '\0' || most == 0) {
    std::fprintf(stderr, "%s: MOST_BYTES must be a positive number\n", argv[0]);
    return 1;
  }
  Bytes document;
  if (!test_files::read_whole_file(argv[1], document)) {
    std::perror(argv[1]);
    return 1;
  }

  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK) {
    std::fprintf(stderr, "%s: %s is not a document\n", argv[0], argv[1]);
    return 1;
  }
  test_files::remove_files_starting_with(folder, "chunk_");
  int index = 0;
  int written = 0;
  int status;
  for (;;) {
    const int64_t begin = reader.tell();
    status = reader.open_chunk();
    if (status != IO_OK) break;
    status = reader.close_chunk();
    if (status != IO_OK) break;
    const int64_t finish = reader.tell();
    if (begin < static_cast<int64_t>(DOCUMENT_MAGIC_LENGTH) || finish <= begin ||
        finish > static_cast<int64_t>(document.size())) {
      std::fprintf(stderr, "%s: chunk %d lies outside the document\n", argv[0], index);
      return 1;
    }
    const std::size_t size = static_cast<std::size_t>(finish - begin);
    if (size <= most) {
      char name[32];
      std::snprintf(name, sizeof name, "chunk_%03d", written);
      if (!test_files::write_whole_file(folder + "/" + name, document.data() + begin, size)) {
        std::fprintf(stderr, "%s: cannot write %s/%s\n", argv[0], folder.c_str(), name);
        return 1;
      }
      ++written;
    }
    ++index;
  }
  if (status != IO_END && status != IO_EOF) {
    std::fprintf(stderr, "%s: the document's chunks do not walk (status %d)\n", argv[0], status);
    return 1;
  }
  if (written == 0) {
    std::fprintf(stderr, "%s: no chunk of at most %lu bytes\n", argv[0], most);
    return 1;
  }
  std::printf("%d of %d chunks written as seeds to %s\n", written, index, folder.c_str());
  return 0;
}
