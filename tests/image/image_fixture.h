#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/picture_encoding/picture_encoding.h"

// Builders of small picture files for the decoder tests and benchmarks, written with the
// same libraries the decoders read with. A picture that cannot be written throws.
namespace image_fixture {

using Bytes = picture_encoding::Bytes;

using PngPicture = picture_encoding::PngPicture;

// A whole PNG file, signature included.
Bytes write_png(const PngPicture& picture);

// The PNG file without its 8-byte signature, as the PNG importer stores it.
Bytes stored_png(const PngPicture& picture);

// Recomputes the CRC of the chunk whose type begins at `type_offset` in a whole PNG file.
void fix_png_crc(Bytes& file, size_t type_offset, size_t data_length);

// A JPEG file of `components` (1 gray, 3 RGB, 4 CMYK) interleaved 8-bit samples, top-down,
// coded at the given quality without chroma subsampling.
Bytes write_jpeg(int width, int height, int components, const Bytes& samples, int quality = 95,
                 bool progressive = false);

using J2kComponent = picture_encoding::J2kComponent;
using J2kPicture = picture_encoding::J2kPicture;

// A JP2 file or JPEG-2000 code stream, losslessly coded unless `lossy` is set.
Bytes write_j2k(const J2kPicture& picture);

// A picture of one component per colour filled with a function of (x, y).
J2kPicture j2k_rgb(int width, int height, bool jp2, int precision = 8);

// The whole content of a file; empty when it cannot be read.
Bytes read_file(const std::string& path);

// Smooth RGB test card: r = x, g = y, b = constant, scaled into 0..255.
Bytes smooth_rgb(int width, int height);

}  // namespace image_fixture
