#pragma once

// Helpers for the scene importer tests: chunks built by hand, scene bodies and scene files
// built from graphs made in code, and importers saved to and loaded from documents in memory.

#include <cstdint>
#include <string>
#include <vector>

class EditableC;

namespace zel {
class Node;
class Object;
}  // namespace zel

namespace ulk_fixture {

using Bytes = std::vector<uint8_t>;

// Builds chunks: begin/end nest and fill in the sizes; fields are little-endian.
class ChunkBuilder {
 public:
  ChunkBuilder& begin(uint32_t id, uint32_t version);
  ChunkBuilder& end();
  ChunkBuilder& u32(uint32_t value);
  ChunkBuilder& i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }
  ChunkBuilder& text(const std::string& value);
  ChunkBuilder& bytes(const Bytes& value);
  // The document magic, then what was built as the document's top-level chunks.
  Bytes document() const;
  // The document magic, chunk 0x2000 version 1 around what was built, and an empty chunk.
  Bytes object_document() const;

 private:
  Bytes m_bytes;
  std::vector<size_t> m_open;
};

// The scene-stream body (no file header) holding the object as its one top-level object.
Bytes scene_body(zel::Object* top_level);
// A whole scene file: the version 1.06 header, then the body.
Bytes scene_file(zel::Object* top_level);

// A root holding, depth first: camera node "Cam A" with camera node "Cam B" inside it, a plain
// node "group" holding camera node "Cam C", with an empty slot between A and the group: four
// nodes below the root.
zel::Node* three_camera_scene();

// The importer's two chunks: 0x1000 (name and the four timing values) and 0x2000 with the
// stored body size and the body bytes, both version 104.
void importer_chunks(ChunkBuilder& b, const std::string& name, const int32_t timing[4],
                     int32_t stored_size, const Bytes& body);

// A document of the object's save inside chunk 0x2000 version 1.
Bytes save_object(EditableC& object);
// Opens such a document and its first chunk and lets the object load from inside it.
int load_object(const Bytes& document, EditableC& object);

// Writes the bytes to a new file in the temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const Bytes& bytes);

}  // namespace ulk_fixture
