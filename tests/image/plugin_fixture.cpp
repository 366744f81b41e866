#include "tests/image/plugin_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "runtime/chunk_reader.h"
#include "runtime/editable.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "tests/image/image_fixture.h"

namespace plugin_fixture {

namespace {

const uint8_t TRAILER[12] = {0x57, 0x7E, 0, 0, 1, 0, 0, 0, 12, 0, 0, 0};

void put_u32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

Bytes save_object(EditableC& object) {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(0x2000, 1);
  object.save(&writer);
  writer.end_chunk();
  writer.begin_chunk(0x7E57, 1);
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

int load_object(const Bytes& document, EditableC& object) {
  MemChunkReaderC reader(nullptr);
  if (reader.open_memory(document.data(), document.size(), DOCUMENT_MAGIC,
                         DOCUMENT_MAGIC_LENGTH) != IO_OK ||
      reader.open_chunk() != IO_OK) {
    return -1;
  }
  const int status = object.load(&reader);
  reader.close_chunk();
  return status;
}

ChunkBuilder& ChunkBuilder::begin(uint32_t id, uint32_t version) {
  m_open.push_back(m_bytes.size());
  u32(id);
  u32(version);
  u32(0);
  return *this;
}

ChunkBuilder& ChunkBuilder::end() {
  const size_t start = m_open.back();
  m_open.pop_back();
  put_u32(m_bytes, start + 8, static_cast<uint32_t>(m_bytes.size() - start));
  return *this;
}

ChunkBuilder& ChunkBuilder::u8(uint8_t value) {
  m_bytes.push_back(value);
  return *this;
}

ChunkBuilder& ChunkBuilder::u32(uint32_t value) {
  for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return *this;
}

ChunkBuilder& ChunkBuilder::text(const std::string& value) {
  m_bytes.push_back(static_cast<uint8_t>(value.size()));
  m_bytes.push_back(static_cast<uint8_t>(value.size() >> 8));
  m_bytes.insert(m_bytes.end(), value.begin(), value.end());
  return *this;
}

ChunkBuilder& ChunkBuilder::bytes(const Bytes& value) {
  m_bytes.insert(m_bytes.end(), value.begin(), value.end());
  return *this;
}

Bytes ChunkBuilder::document() const {
  Bytes out(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  const size_t start = out.size();
  for (uint32_t field : {0x2000u, 1u, 0u}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(field >> (8 * i)));
  }
  out.insert(out.end(), m_bytes.begin(), m_bytes.end());
  put_u32(out, start + 8, static_cast<uint32_t>(out.size() - start));
  out.insert(out.end(), TRAILER, TRAILER + sizeof(TRAILER));
  return out;
}

Bytes ChunkBuilder::top_level_document() const {
  Bytes out(DOCUMENT_MAGIC, DOCUMENT_MAGIC + DOCUMENT_MAGIC_LENGTH);
  out.insert(out.end(), m_bytes.begin(), m_bytes.end());
  return out;
}

Bytes solid_png_file(int width, int height, int colour_type, const std::vector<uint8_t>& pixel) {
  image_fixture::PngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colour_type = colour_type;
  picture.bit_depth = 8;
  for (int i = 0; i < width * height; ++i) {
    picture.rows.insert(picture.rows.end(), pixel.begin(), pixel.end());
  }
  return image_fixture::write_png(picture);
}

Bytes solid_jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  Bytes samples;
  for (int i = 0; i < width * height; ++i) {
    samples.push_back(r);
    samples.push_back(g);
    samples.push_back(b);
  }
  return image_fixture::write_jpeg(width, height, 3, samples, 95);
}

Bytes solid_j2k(int width, int height, bool jp2, uint8_t r, uint8_t g, uint8_t b) {
  image_fixture::J2kPicture picture = image_fixture::j2k_rgb(width, height, jp2);
  const uint8_t values[3] = {r, g, b};
  for (int k = 0; k < 3; ++k) {
    for (int32_t& sample : picture.components[k].samples) sample = values[k];
  }
  return image_fixture::write_j2k(picture);
}

std::string write_temp_file(const std::string& name, const Bytes& bytes) {
  const char* folder = std::getenv("TEST_TMPDIR");
  std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/img2_" +
                     std::to_string(::getpid()) + "_" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

}  // namespace plugin_fixture
