#pragma once

// Helpers for the plug-in class tests: documents in memory around one object, crafted
// chunks, pictures of one colour, temporary files and parameters set by index.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/runtime/object_document.h"

struct ColorC;
class ParamGroupC;
class Vector2C;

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

// Set the group's parameter `index` from time 0 on; the test fails where the group has no such
// parameter or it is of another kind.
void set_int(ParamGroupC* group, int index, int value);
void set_float(ParamGroupC* group, int index, float value);
void set_vector(ParamGroupC* group, int index, const Vector2C& value);
void set_color(ParamGroupC* group, int index, const ColorC& value);

}  // namespace plugin_fixture
