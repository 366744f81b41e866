#include "runtime/chunk_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/mem_chunk_reader.h"
#include "tests/runtime/object_document.h"

namespace {

using object_document::ChunkBuilder;

// What the table's readers saw, in order: "a<word>" for chunk 0xA, "b<word>" for 0xB, "e"
// for 0xE (which answers IO_END), "f" for 0xF (which fails).
struct Log {
  std::string text;
};

int read_word(Log& log, ChunkReaderC* reader, char tag) {
  uint32_t word = 0;
  const int status = reader->read_u32(word);
  if (status == IO_OK) log.text += tag + std::to_string(word) + " ";
  return status;
}

constexpr ChunkReadC<Log> TABLE[] = {
    {0xA, 1, [](Log& log, ChunkReaderC* reader) { return read_word(log, reader, 'a'); }},
    {0xB, 2, [](Log& log, ChunkReaderC* reader) { return read_word(log, reader, 'b'); }},
    {0xE, 1,
     [](Log& log, ChunkReaderC*) {
       log.text += "e ";
       return IO_END;
     }},
    {0xF, 1,
     [](Log& log, ChunkReaderC*) {
       log.text += "f ";
       return IO_NOT_OPEN;  // a failure that leaves the reader's status alone
     }},
};

struct WalkCase {
  const char* name;
  void (*inner)(ChunkBuilder& chunks);  // the chunks inside the outer chunk the walk stands in
  std::string read;
  int status;
  bool stopped_by_read;
  int reader_error;  // the reader's sticky status afterwards
};

class ChunkTableTest : public testing::TestWithParam<WalkCase> {};

TEST_P(ChunkTableTest, WalksTheChunksOfTheOpenChunk) {
  const WalkCase& c = GetParam();
  // The outer chunk, then a chunk after it that the walk must not reach.
  ChunkBuilder chunks;
  chunks.begin(0x100, 1);
  c.inner(chunks);
  chunks.end().begin(0xA, 1).u32(99).end();
  const object_document::Bytes document = chunks.document();
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                               DOCUMENT_MAGIC_LENGTH),
            IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  Log log;
  bool stopped_by_read = !c.stopped_by_read;
  EXPECT_EQ(load_chunk_table(&reader, log, TABLE, &stopped_by_read), c.status);
  EXPECT_EQ(log.text, c.read);
  EXPECT_EQ(stopped_by_read, c.stopped_by_read);
  EXPECT_EQ(reader.get_error(), c.reader_error);
  if (c.reader_error == IO_OK) {
    // Back in the outer chunk whatever happened inside it.
    EXPECT_EQ(reader.get_chunk_depth(), 1);
    EXPECT_EQ(reader.get_chunk_id(), 0x100u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkTableTest,
    testing::Values(
        WalkCase{"empty", [](ChunkBuilder&) {}, "", IO_END, false, IO_OK},
        WalkCase{"each_entry_in_stored_order",
                 [](ChunkBuilder& chunks) {
                   chunks.begin(0xB, 2).u32(2).end().begin(0xA, 1).u32(1).end();
                   chunks.begin(0xA, 1).u32(3).end();
                 },
                 "b2 a1 a3 ", IO_END, false, IO_OK},
        // Another version of a known id, and an unknown id, are passed over unread.
        WalkCase{"other_versions_and_ids_passed_over",
                 [](ChunkBuilder& chunks) {
                   chunks.begin(0xA, 2).u32(7).end().begin(0xB, 1).u32(8).end();
                   chunks.begin(0xC, 1).u32(9).end().begin(0xA, 1).u32(4).end();
                 },
                 "a4 ", IO_END, false, IO_OK},
        // IO_END from a reader is as good as IO_OK: the walk goes on.
        WalkCase{"reader_end_goes_on",
                 [](ChunkBuilder& chunks) { chunks.begin(0xE, 1).end().begin(0xA, 1).u32(5).end(); },
                 "e a5 ", IO_END, false, IO_OK},
        // A failing reader ends the walk with its status; what follows is not read.
        WalkCase{"failed_reader_stops",
                 [](ChunkBuilder& chunks) {
                   chunks.begin(0xA, 1).u32(1).end().begin(0xF, 1).u32(0).end();
                   chunks.begin(0xA, 1).u32(2).end();
                 },
                 "a1 f ", IO_NOT_OPEN, true, IO_OK},
        // A field that runs past its chunk reads on, and the chunk's end finds it: a read
        // error, sticky, from the walk (1 and 2, then the next header's id 0xA).
        WalkCase{"field_overrunning_its_chunk",
                 [](ChunkBuilder& chunks) {
                   chunks.begin(0xA, 1).u8(1).u8(2).end().begin(0xA, 1).u32(2).end();
                 },
                 "a655873 ", IO_READ_ERROR, false, IO_READ_ERROR},
        // A header that claims less than itself ends the walk from the reader.
        WalkCase{"broken_header",
                 [](ChunkBuilder& chunks) {
                   chunks.begin(0xA, 1).u32(6).end().u32(0xA).u32(1).u32(4).u32(0);
                 },
                 "a6 ", IO_READ_ERROR, false, IO_READ_ERROR}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(ChunkTable, EndedWellMapsOnlyTheEnd) {
  EXPECT_EQ(ended_well(IO_END), IO_OK);
  EXPECT_EQ(ended_well(IO_OK), IO_OK);
  EXPECT_EQ(ended_well(IO_READ_ERROR), IO_READ_ERROR);
  EXPECT_EQ(ended_well(IO_EOF), IO_EOF);
}

}  // namespace
