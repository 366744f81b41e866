/*
 * Checks the chunk writers against the memory reader: one sample document is written, read back
 * field by field, and compared byte for byte between the file and memory writers. The expected
 * sizes show the layout: each header is three little-endian 32-bit words (id, version, size), the
 * stored size counts the 12-byte header plus its content while get_chunk_size reports the content
 * alone, and a string takes two bytes of length plus its characters. Other cases cover close
 * ending chunks still open and the errors for misuse.
 */
#include "runtime/chunk_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/file_chunk_writer.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"

namespace fs = std::filesystem;

namespace {

// Writes a small document: a scene-like chunk holding a nested chunk with every field
// kind, then an empty chunk and a chunk with a string only.
int write_sample(ChunkWriterC& writer) {
  // Statuses are ORed together and the callers compare the result with IO_OK; the
  // write_string(nullptr) further down is expected to read back as an empty string.
  int status = writer.begin_chunk(0x2000, 0x10001);
  status |= writer.write_string("Layer One");
  status |= writer.begin_chunk(0x1000, 1);
  status |= writer.write_u32(0xDEADBEEF);
  status |= writer.write_i32(-5);
  status |= writer.write_u16(0xABCD);
  status |= writer.write_u8(0x42);
  status |= writer.write_float(-1.25f);
  status |= writer.end_chunk();
  status |= writer.write_string("");
  status |= writer.end_chunk();
  status |= writer.begin_chunk(0x3000, 2);
  status |= writer.end_chunk();
  status |= writer.begin_chunk(0x4000, 1);
  status |= writer.write_string(nullptr);
  status |= writer.end_chunk();
  return status;
}

void check_sample(const std::vector<uint8_t>& doc) {
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(doc.data(), doc.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  char name[256];
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  EXPECT_EQ(reader.get_chunk_id(), 0x2000u);
  EXPECT_EQ(reader.get_chunk_version(), 0x10001u);
  ASSERT_EQ(reader.read_string(name, sizeof name), IO_OK);
  EXPECT_STREQ(name, "Layer One");

  ASSERT_EQ(reader.open_chunk(), IO_OK);
  // 15 bytes of content (u32, i32, u16, u8, float); the nested header is not counted here.
  EXPECT_EQ(reader.get_chunk_size(), 4u + 4 + 2 + 1 + 4);
  uint32_t a = 0;
  int32_t b = 0;
  uint16_t c = 0;
  uint8_t d = 0;
  float e = 0;
  EXPECT_EQ(reader.read_u32(a) | reader.read_i32(b) | reader.read_u16(c) | reader.read_u8(d) |
                reader.read_float(e),
            IO_OK);
  EXPECT_EQ(a, 0xDEADBEEFu);
  EXPECT_EQ(b, -5);
  EXPECT_EQ(c, 0xABCD);
  EXPECT_EQ(d, 0x42);
  EXPECT_EQ(e, -1.25f);
  EXPECT_EQ(reader.close_chunk(), IO_OK);
  ASSERT_EQ(reader.read_string(name, sizeof name), IO_OK);
  EXPECT_STREQ(name, "");
  // After the nested chunk and the trailing string the outer chunk holds no further subchunk, so
  // open_chunk answers IO_END and close_chunk still leaves the outer chunk cleanly.
  EXPECT_EQ(reader.open_chunk(), IO_END);
  EXPECT_EQ(reader.close_chunk(), IO_OK);

  ASSERT_EQ(reader.open_chunk(), IO_OK);
  EXPECT_EQ(reader.get_chunk_id(), 0x3000u);
  EXPECT_EQ(reader.get_chunk_size(), 0u);
  EXPECT_EQ(reader.close_chunk(), IO_OK);
  ASSERT_EQ(reader.open_chunk(), IO_OK);
  EXPECT_EQ(reader.read_string(name, sizeof name), IO_OK);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(reader.close_chunk(), IO_OK);
  EXPECT_EQ(reader.open_chunk(), IO_END);
}

TEST(ChunkWriter, MemoryRoundTrip) {
  MemChunkWriterC writer;
  ASSERT_EQ(writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(write_sample(writer), IO_OK);
  EXPECT_EQ(writer.close(), IO_OK);
  check_sample(writer.get_bytes());
  // The layout itself: magic, then the first header with its patched size.
  const std::vector<uint8_t>& bytes = writer.get_bytes();
  // Magic fills bytes 0 to 13, the first header's id and version 14 to 21, and its size 22 to 25,
  // assembled low byte first.
  ASSERT_GE(bytes.size(), 26u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 14), "VOLKE|SORVANTE");
  const uint32_t first_size = bytes[22] | bytes[23] << 8 | bytes[24] << 16 | bytes[25] << 24;
  // 52 = outer header 12 + "Layer One" with its length 11 + nested header 12 + nested content 15 +
  // empty string 2.
  EXPECT_EQ(first_size, 12u + 11 + 12 + 15 + 2);
}

TEST(ChunkWriter, FileRoundTrip) {
  const fs::path path = fs::temp_directory_path() / ("sorvante-writer-" + std::to_string(::getpid()));
  {
    FileChunkWriterC writer;
    ASSERT_EQ(writer.open(path.c_str(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
    EXPECT_EQ(write_sample(writer), IO_OK);
    EXPECT_EQ(writer.close(), IO_OK);
  }
  // The writer was closed and destroyed in the block above, so the file is complete before it is
  // read.
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  check_sample(doc);

  MemChunkWriterC same;
  same.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  write_sample(same);
  same.close();
  // The file writer must produce exactly the memory writer's bytes for the same calls.
  EXPECT_EQ(doc, same.get_bytes());
}

TEST(ChunkWriter, CloseEndsOpenChunks) {
  MemChunkWriterC writer;
  // No magic, so the first header starts at byte 0 and the offsets below are counted from it.
  writer.open_memory(nullptr, 0);
  writer.begin_chunk(1, 1);
  writer.begin_chunk(2, 1);
  writer.write_u32(9);
  EXPECT_EQ(writer.close(), IO_OK);
  const std::vector<uint8_t>& bytes = writer.get_bytes();
  ASSERT_EQ(bytes.size(), 28u);
  // Byte 8 is the low byte of chunk 1's size, 12 + chunk 2's 16 = 28; byte 20 is chunk 2's, 12 +
  // the u32's 4 = 16.
  EXPECT_EQ(bytes[8], 28);
  EXPECT_EQ(bytes[20], 16);
}

TEST(ChunkWriter, RefusesMisuseAndOverlongTexts) {
  MemChunkWriterC writer;
  EXPECT_EQ(writer.write_u32(1), IO_NOT_OPEN);
  EXPECT_EQ(writer.begin_chunk(1, 1), IO_NOT_OPEN);
  EXPECT_EQ(writer.open("/tmp/x", nullptr, 0), IO_NOT_OPEN);
  ASSERT_EQ(writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(writer.end_chunk(), IO_NOT_OPEN);
  writer.begin_chunk(1, 1);
  // 0xFFFF characters is the longest string accepted; one more is a write error.
  const std::string longest(0xFFFF, 'x');
  EXPECT_EQ(writer.write_string(longest.c_str()), IO_OK);
  const std::string too_long(0x10000, 'x');
  EXPECT_EQ(writer.write_string(too_long.c_str()), IO_WRITE_ERROR);
  EXPECT_EQ(writer.write_u8(0), IO_WRITE_ERROR) << "write errors are sticky";

  FileChunkWriterC file;
  EXPECT_EQ(file.open("/nonexistent/folder/doc.dmo", DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_NOT_OPEN);
  EXPECT_EQ(file.write_u32(0), IO_NOT_OPEN);
}

}  // namespace
