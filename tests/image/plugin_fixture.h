#pragma once

// Helpers for the plug-in class tests: documents in memory around one object, crafted
// chunks, pictures of one colour and temporary files.

#include <cstdint>
#include <string>
#include <vector>

class EditableC;

namespace plugin_fixture {

using Bytes = std::vector<uint8_t>;

// A document: the magic, one chunk 0x2000 (version 1) with the object's save inside, and an
// empty trailing chunk.
Bytes save_object(EditableC& object);

// Opens such a document, its first chunk, and lets the object load from inside it.
int load_object(const Bytes& document, EditableC& object);

// Builds chunks by hand: begin/end nest, fields are little-endian.
class ChunkBuilder {
 public:
  ChunkBuilder& begin(uint32_t id, uint32_t version);
  ChunkBuilder& end();
  ChunkBuilder& u8(uint8_t value);
  ChunkBuilder& u32(uint32_t value);
  ChunkBuilder& text(const std::string& value);
  ChunkBuilder& bytes(const Bytes& value);
  // The magic, chunk 0x2000 version 1 around what was built, and a trailing chunk.
  Bytes document() const;
  // The magic and what was built, as the document's top-level chunks.
  Bytes top_level_document() const;

 private:
  Bytes m_bytes;
  std::vector<size_t> m_open;
};

// A PNG (without its signature, as stored) of one colour: colour type 2 (RGB) or 6 (RGBA).
Bytes solid_png_file(int width, int height, int colour_type, const std::vector<uint8_t>& pixel);

// A JPEG, JP2 or JPEG-2000 code stream of one RGB colour.
Bytes solid_jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b);
Bytes solid_j2k(int width, int height, bool jp2, uint8_t r, uint8_t g, uint8_t b);

// Writes the bytes to a new file under the test's temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const Bytes& bytes);

}  // namespace plugin_fixture
