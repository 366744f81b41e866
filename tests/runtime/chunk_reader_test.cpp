/*
 * Tests the chunked document reader over a file and over memory, using the same byte layouts for
 * both. Helpers build little-endian documents: the magic, then chunks made of a 12-byte header
 * (id, version, and total size including the header) followed by data. Each ReaderCase lists calls
 * and the status or value each must return, and run_steps replays them against one reader. The
 * parameterized suite runs every case in the modes it names. Separate tests cover opening,
 * fixed-width fields, and the reader's lists of pointer patches and error texts.
 */
#include "runtime/chunk_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/mem_chunk_reader.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, so u32(0x12345678) gives 78 56 34 12, the order the reader must decode.
Bytes u32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A chunk header with any stated size, then the data.
Bytes raw_chunk(uint32_t id, uint32_t version, uint32_t size, const Bytes& data) {
  return cat({u32(id), u32(version), u32(size), data});
}

// The stated size counts the 12 header bytes, so chunk(0x1000, u32(7)) states 16. Size reports
// only the data part, which is 4 in that case.
Bytes chunk(uint32_t id, const Bytes& data, uint32_t version = 1) {
  return raw_chunk(id, version, static_cast<uint32_t>(12 + data.size()), data);
}

// A 16-bit little-endian length, then that many fill bytes with no terminator; text(256) starts
// with 00 01.
Bytes text(uint16_t length, char fill = 'a') {
  Bytes bytes = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  bytes.insert(bytes.end(), length, static_cast<uint8_t>(fill));
  return bytes;
}

// Prepends the magic so that each case lists only what follows it. After an open the reader stands
// at the magic's end, 14, as the Tell steps show.
Bytes document(const Bytes& chunks) {
  Bytes doc(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  doc.insert(doc.end(), chunks.begin(), chunks.end());
  return doc;
}

// Operations return a status and getters a value; run_steps compares either with the step's
// expect.
enum class Op { OpenChunk, CloseChunk, SkipChunk, Read, ReadString, Id, Version, Size, Depth, Error, Tell };

// One call and what it must answer: a status for the operations, a value for the getters.
// ReadString reads into a buffer of arg bytes; length, when not -1, is the text expected.
struct Step {
  Op op;
  int64_t expect;
  uint32_t arg = 0;
  int length = -1;
};

// Bit flags, so BOTH is MEMORY | FILE and each test checks only its own bit.
enum Modes { MEMORY = 1, FILE = 2, BOTH = 3 };

struct ReaderCase {
  const char* label;
  int modes;
  Bytes chunks;  // after the magic
  std::vector<Step> steps;
};

class TempFile {
 public:
  // Each file case gets a fresh file of its own, which the destructor removes.
  explicit TempFile(const Bytes& bytes) {
    std::string pattern = (fs::temp_directory_path() / "sorvante-doc-XXXXXX").string();
    // mkstemp replaces the XXXXXX and creates the file. Its descriptor is closed at once, and the
    // bytes are then written by name through ofstream.
    const int fd = ::mkstemp(pattern.data());
    ::close(fd);
    path_ = pattern;
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { fs::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Steps run in order against one reader, so each sees the position and error state the earlier
// ones left. The trace names the index of a failing step.
void run_steps(ChunkReaderC& reader, const std::vector<Step>& steps) {
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    switch (step.op) {
      case Op::OpenChunk: EXPECT_EQ(reader.open_chunk(), step.expect); break;
      case Op::CloseChunk: EXPECT_EQ(reader.close_chunk(), step.expect); break;
      case Op::SkipChunk: EXPECT_EQ(reader.skip_chunk(), step.expect); break;
      case Op::Read: {
        // One spare byte, so even a zero-sized read has a non-empty buffer.
        std::vector<uint8_t> buffer(step.arg + 1);
        EXPECT_EQ(reader.read(buffer.data(), step.arg), step.expect);
        break;
      }
      case Op::ReadString: {
        std::vector<char> buffer(step.arg + 16, 'X');  // guard bytes past the given size
        EXPECT_EQ(reader.read_string(buffer.data(), step.arg), step.expect);
        if (step.length >= 0) {
          EXPECT_EQ(std::strlen(buffer.data()), static_cast<size_t>(step.length));
        }
        // A refused text must leave the buffer untouched, so its first byte is still 'X'.
        if (step.expect != IO_OK) {
          EXPECT_EQ(buffer[0], 'X') << "a refused text writes nothing";
        }
        // Bytes from arg onward stay 'X' in every case, so the text and its terminator fit within
        // arg. For example, text(255) fits in 256 bytes, but text(256) needs 257 and is refused.
        // Even text(0) needs one byte, so a 0-byte buffer is refused.
        for (size_t g = step.arg; g < buffer.size(); ++g) ASSERT_EQ(buffer[g], 'X');
        break;
      }
      case Op::Id: EXPECT_EQ(reader.get_chunk_id(), step.expect); break;
      case Op::Version: EXPECT_EQ(reader.get_chunk_version(), step.expect); break;
      case Op::Size: EXPECT_EQ(reader.get_chunk_size(), step.expect); break;
      case Op::Depth: EXPECT_EQ(reader.get_chunk_depth(), step.expect); break;
      case Op::Error: EXPECT_EQ(reader.get_error(), step.expect); break;
      case Op::Tell: EXPECT_EQ(reader.tell(), step.expect); break;
    }
  }
}

class ChunkReaderWalk : public testing::TestWithParam<ReaderCase> {};

// The memory reader's data size is the whole document, magic included.
TEST_P(ChunkReaderWalk, Memory) {
  const ReaderCase& c = GetParam();
  if (!(c.modes & MEMORY)) GTEST_SKIP() << "file only";
  const Bytes doc = document(c.chunks);
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(doc.data(), doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(reader.get_data_size(), static_cast<int64_t>(doc.size()));
  run_steps(reader, c.steps);
}

TEST_P(ChunkReaderWalk, File) {
  const ReaderCase& c = GetParam();
  if (!(c.modes & FILE)) GTEST_SKIP() << "memory only";
  TempFile file(document(c.chunks));
  ChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  // The file reader's data size is likewise the whole file: 14 bytes of magic plus the chunks.
  EXPECT_EQ(reader.get_data_size(), static_cast<int64_t>(14 + c.chunks.size()));
  run_steps(reader, c.steps);
}

// Chunk 0x2000 holds an 8-byte chunk of the unknown id 0x9999, which the case closes without
// reading, then chunk 0x10 holding 42. An empty chunk 0x4000 follows at the top level.
const Bytes nested = cat({chunk(0x2000, cat({chunk(0x9999, Bytes(8, 0xEE)), chunk(0x10, u32(42))})),
                          chunk(0x4000, {})});

// In last_chunk_ends_at_document_end, the 16-byte chunk after the 14-byte magic ends at 30. Once
// it is closed, the error is IO_END and later opens and reads return it. Running off the end of a
// parent's list is not sticky. A stated size below 12, past the document or parent, or wrapping
// the position leaves IO_READ_ERROR for later calls, and so does a short read. With nothing after
// the magic, memory answers IO_EOF at once, while a file first fails a short read.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkReaderWalk,
    testing::Values(
        ReaderCase{"magic_only_memory", MEMORY, {}, {{Op::OpenChunk, IO_EOF}, {Op::Error, IO_OK}}},
        // A file only notices its end by a short read.
        ReaderCase{"magic_only_file", FILE, {},
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_OK}, {Op::OpenChunk, IO_EOF}}},
        ReaderCase{"last_chunk_ends_at_document_end", BOTH, chunk(0x1000, u32(7), 3),
                   {{Op::Tell, 14},
                    {Op::OpenChunk, IO_OK},
                    {Op::Id, 0x1000},
                    {Op::Version, 3},
                    {Op::Size, 4},
                    {Op::Depth, 1},
                    {Op::Read, IO_OK, 4},
                    {Op::CloseChunk, IO_OK},
                    {Op::Error, IO_END},
                    {Op::OpenChunk, IO_END},
                    {Op::Read, IO_END, 1},
                    {Op::Tell, 30}}},
        ReaderCase{"unknown_nested_chunk_is_passed_over", BOTH, nested,
                   {{Op::OpenChunk, IO_OK},
                    {Op::Id, 0x2000},
                    {Op::OpenChunk, IO_OK},
                    {Op::Id, 0x9999},
                    {Op::Depth, 2},
                    {Op::CloseChunk, IO_OK},
                    {Op::OpenChunk, IO_OK},
                    {Op::Id, 0x10},
                    {Op::Read, IO_OK, 4},
                    {Op::CloseChunk, IO_OK},
                    {Op::OpenChunk, IO_END},
                    {Op::Error, IO_OK},  // the end of a chunk's list is not sticky
                    {Op::CloseChunk, IO_OK},
                    {Op::OpenChunk, IO_OK},
                    {Op::Id, 0x4000},
                    {Op::Size, 0},
                    {Op::CloseChunk, IO_OK},
                    {Op::OpenChunk, IO_END}}},
        ReaderCase{"skipping_the_last_chunk_does_not_end_the_document", MEMORY, chunk(1, u32(0)),
                   {{Op::OpenChunk, IO_OK}, {Op::SkipChunk, IO_OK}, {Op::Error, IO_OK},
                    {Op::OpenChunk, IO_EOF}}},
        ReaderCase{"size_below_12_is_sticky", BOTH, raw_chunk(1, 1, 11, Bytes(8, 0)),
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_READ_ERROR},
                    {Op::OpenChunk, IO_READ_ERROR}, {Op::Depth, 0}}},
        ReaderCase{"size_zero_is_sticky", BOTH, raw_chunk(1, 1, 0, {}),
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"size_past_document", BOTH, raw_chunk(1, 1, 100, u32(0)),
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_READ_ERROR}}},
        // 14 + 12 + (0xFFFFFFF8 - 12) would wrap a 32-bit position back into the document.
        ReaderCase{"size_wrapping_32_bit_position", BOTH,
                   cat({raw_chunk(1, 1, 0xFFFFFFF8u, {}), chunk(2, {})}),
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"child_past_parent", BOTH,
                   cat({raw_chunk(1, 1, 12 + 16, raw_chunk(2, 1, 12 + 8, u32(0))), u32(0), u32(0)}),
                   {{Op::OpenChunk, IO_OK}, {Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"truncated_header_then_end", BOTH, Bytes(5, 0),
                   {{Op::OpenChunk, IO_READ_ERROR}, {Op::Error, IO_OK}, {Op::OpenChunk, IO_EOF}}},
        ReaderCase{"short_read_is_sticky", BOTH, chunk(1, u32(0)),
                   {{Op::OpenChunk, IO_OK}, {Op::Read, IO_READ_ERROR, 8}, {Op::Error, IO_READ_ERROR},
                    {Op::CloseChunk, IO_READ_ERROR}, {Op::OpenChunk, IO_READ_ERROR}}},
        // Reads may run into the next chunk, but closing never goes back over those bytes.
        ReaderCase{"closing_after_reading_past_the_chunk", BOTH, cat({chunk(1, u32(0)), chunk(2, u32(0))}),
                   {{Op::OpenChunk, IO_OK},
                    {Op::Read, IO_OK, 8},
                    {Op::OpenChunk, IO_END},
                    {Op::CloseChunk, IO_READ_ERROR},
                    {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"strings_fit_or_are_refused", BOTH,
                   chunk(1, cat({text(0), text(255), text(256), text(256)})),
                   {{Op::OpenChunk, IO_OK},
                    {Op::ReadString, IO_OK, 256, 0},
                    {Op::ReadString, IO_OK, 256, 255},
                    {Op::ReadString, IO_READ_ERROR, 256},
                    {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"long_string_in_large_buffer", BOTH, chunk(1, text(256)),
                   {{Op::OpenChunk, IO_OK}, {Op::ReadString, IO_OK, 1025, 256}}},
        ReaderCase{"string_with_no_room_at_all", BOTH, chunk(1, text(0)),
                   {{Op::OpenChunk, IO_OK}, {Op::ReadString, IO_READ_ERROR, 0}}},
        ReaderCase{"string_longer_than_the_document", BOTH, chunk(1, cat({Bytes{10, 0}, Bytes{'a', 'b'}})),
                   {{Op::OpenChunk, IO_OK}, {Op::ReadString, IO_READ_ERROR, 256},
                    {Op::Error, IO_READ_ERROR}}},
        ReaderCase{"string_length_cut_short", BOTH, chunk(1, Bytes{5}),
                   {{Op::OpenChunk, IO_OK}, {Op::ReadString, IO_READ_ERROR, 256}}},
        ReaderCase{"operations_outside_any_chunk", BOTH, chunk(1, u32(0)),
                   {{Op::Id, 0},
                    {Op::Version, 0},
                    {Op::Size, 0},
                    {Op::Depth, 0},
                    {Op::Read, IO_NOT_OPEN, 4},
                    {Op::ReadString, IO_NOT_OPEN, 16},
                    {Op::CloseChunk, IO_NOT_OPEN},
                    {Op::SkipChunk, IO_NOT_OPEN},
                    {Op::Error, IO_OK},
                    {Op::Tell, 14}}}),
    [](const testing::TestParamInfo<ReaderCase>& info) { return info.param.label; });

// One document has 14 bytes of a different magic and the other is shorter than the magic; both
// give IO_WRONG_FORMAT. A failed open leaves the reader unopened at position 0. A missing path, a
// directory or null memory give IO_NOT_OPEN instead.
TEST(ChunkReader, OpenRefusesWrongMagicAndMissingFiles) {
  const Bytes wrong = cat({Bytes{'V', 'O', 'L', 'K', 'E', '|', 'S', 'O', 'R', 'V', 'A', 'N', 'T', 'X'}, chunk(1, {})});
  const Bytes short_doc = {'V', 'O', 'L'};
  {
    TempFile file(wrong);
    ChunkReaderC reader(nullptr);
    EXPECT_EQ(reader.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_WRONG_FORMAT);
    EXPECT_EQ(reader.open_chunk(), IO_NOT_OPEN);
    EXPECT_EQ(reader.tell(), 0);
  }
  {
    TempFile file(short_doc);
    ChunkReaderC reader(nullptr);
    EXPECT_EQ(reader.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_WRONG_FORMAT);
  }
  ChunkReaderC reader(nullptr);
  EXPECT_EQ(reader.open("/nonexistent/demo.dmo", DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
  EXPECT_EQ(reader.open(fs::temp_directory_path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH),
            IO_NOT_OPEN);

  MemChunkReaderC memory(nullptr);
  EXPECT_EQ(memory.open_memory(wrong.data(), wrong.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH),
            IO_WRONG_FORMAT);
  EXPECT_EQ(memory.open_memory(short_doc.data(), short_doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH),
            IO_WRONG_FORMAT);
  EXPECT_EQ(memory.open_memory(nullptr, 20, DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
  EXPECT_EQ(memory.open_chunk(), IO_NOT_OPEN);
}

// An open reader refuses any further open of either kind with IO_NOT_OPEN. Closing returns its
// position to 0.
TEST(ChunkReader, SecondOpenIsRefused) {
  const Bytes doc = document(chunk(1, {}));
  TempFile file(doc);
  ChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(reader.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
  EXPECT_EQ(reader.close(), IO_OK);
  EXPECT_EQ(reader.tell(), 0);

  MemChunkReaderC memory(nullptr);
  ASSERT_EQ(memory.open_memory(doc.data(), doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(memory.open_memory(doc.data(), doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
  EXPECT_EQ(memory.open(file.path().c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
}

// The chunk holds 4 + 4 + 3 + 4 = 15 bytes. 0xFFFFFFFE read as signed is -2, the bytes 34 12 give
// 0x1234, and the float's bits come back through u32. A sixth read finds no bytes left and fails.
TEST(ChunkReader, FixedWidthFieldsAreLittleEndian) {
  float half = 0.5f;
  uint32_t half_bits = 0;
  std::memcpy(&half_bits, &half, 4);
  const Bytes doc = document(chunk(1, cat({u32(0x12345678), u32(0xFFFFFFFE), Bytes{0x34, 0x12, 0x7F},
                                           u32(half_bits)})));
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(doc.data(), doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  uint32_t a = 0;
  int32_t b = 0;
  uint16_t c = 0;
  uint8_t d = 0;
  float e = 0;
  EXPECT_EQ(reader.read_u32(a), IO_OK);
  EXPECT_EQ(reader.read_i32(b), IO_OK);
  EXPECT_EQ(reader.read_u16(c), IO_OK);
  EXPECT_EQ(reader.read_u8(d), IO_OK);
  EXPECT_EQ(reader.read_float(e), IO_OK);
  EXPECT_EQ(a, 0x12345678u);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(c, 0x1234);
  EXPECT_EQ(d, 0x7F);
  EXPECT_EQ(e, 0.5f);
  EXPECT_EQ(reader.read_u32(a), IO_READ_ERROR);
  EXPECT_EQ(a, 0x12345678u) << "a failed read leaves the value alone";
}

// Patches and error texts come back by index in the order they were added, and an index past the
// end gives null. A patch index is kept as given, -1 included. A reader built with a null factory
// reports none.
TEST(ChunkReader, KeepsPointerPatchesAndErrorTextsInOrder) {
  ChunkReaderC reader(nullptr);
  void* slot_a = nullptr;
  void* slot_b = nullptr;
  reader.add_pointer_patch(&slot_a, 3);
  reader.add_pointer_patch(&slot_b, -1);
  ASSERT_EQ(reader.get_pointer_patch_count(), 2);
  EXPECT_EQ(reader.get_pointer_patch_address(0), &slot_a);
  EXPECT_EQ(reader.get_pointer_patch_index(0), 3);
  EXPECT_EQ(reader.get_pointer_patch_address(1), &slot_b);
  EXPECT_EQ(reader.get_pointer_patch_index(1), -1);
  EXPECT_EQ(reader.get_pointer_patch_address(2), nullptr);

  std::string text = "- Load File: first";
  reader.add_error(text.c_str());
  text = "changed";  // the reader keeps its own copy
  reader.add_error("second");
  ASSERT_EQ(reader.get_error_count(), 2);
  EXPECT_STREQ(reader.get_error_text(0), "- Load File: first");
  EXPECT_STREQ(reader.get_error_text(1), "second");
  EXPECT_EQ(reader.get_error_text(2), nullptr);
  EXPECT_EQ(reader.get_factory(), nullptr);
}

}  // namespace
