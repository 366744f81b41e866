#pragma once

// Helpers for the plug-in class tests: documents in memory around one object, crafted
// chunks, pictures of one colour and temporary files.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/runtime/object_document.h"

namespace plugin_fixture {

using object_document::Bytes;
using object_document::ChunkBuilder;
using object_document::load_object;
using object_document::save_object;

// A PNG (without its signature, as stored) of one colour: colour type 2 (RGB) or 6 (RGBA).
Bytes solid_png_file(int width, int height, int colour_type, const std::vector<uint8_t>& pixel);

// A JPEG, JP2 or JPEG-2000 code stream of one RGB colour.
Bytes solid_jpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b);
Bytes solid_j2k(int width, int height, bool jp2, uint8_t r, uint8_t g, uint8_t b);

// Writes the bytes to a new file under the test's temporary folder and returns its path.
std::string write_temp_file(const std::string& name, const Bytes& bytes);

}  // namespace plugin_fixture
