#pragma once

// Helpers for the scene importer tests: chunks built by hand, scene bodies and scene files
// built from graphs made in code, and importers saved to and loaded from documents in memory.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/runtime/object_document.h"

namespace zel {
class Node;
class Object;
}  // namespace zel

namespace ulk_fixture {

using object_document::Bytes;
using object_document::ChunkBuilder;
using object_document::load_object;
using object_document::save_object;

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

// Writes the bytes to a new file in the temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const Bytes& bytes);

}  // namespace ulk_fixture
