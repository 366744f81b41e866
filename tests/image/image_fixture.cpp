/*
 * Test helpers that wrap the picture_encoding writers and build sample data. Each writer throws
 * std::runtime_error, with a message naming the format, when the encoder returns no bytes. The
 * sample builders fill JPEG-2000 components and interleaved RGB bytes as functions of x and y.
 * Other helpers strip the PNG signature to match the importer's stored form, rewrite a chunk CRC
 * after a test edits its bytes, and read a whole file.
 */
#include "tests/image/image_fixture.h"

#include <openjpeg.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace image_fixture {

namespace {

// An empty result is the only failure signal checked; any non-empty output is returned as is.
Bytes written(Bytes bytes, const char* what) {
  if (bytes.empty()) throw std::runtime_error(what);
  return bytes;
}

}  // namespace

Bytes write_png(const PngPicture& picture) {
  return written(picture_encoding::write_png(picture), "PNG fixture not written");
}

Bytes stored_png(const PngPicture& picture) {
  Bytes file = image_fixture::write_png(picture);
  // The first 8 bytes are the PNG signature. What remains starts at the first chunk's length
  // field.
  return Bytes(file.begin() + 8, file.end());
}

void fix_png_crc(Bytes& file, size_t type_offset, size_t data_length) {
  // The PNG CRC covers the 4 type bytes and the data but not the length field. It is stored
  // big-endian in the 4 bytes right after the data.
  const uLong crc = crc32(0, file.data() + type_offset, static_cast<uInt>(4 + data_length));
  const size_t at = type_offset + 4 + data_length;
  file[at] = static_cast<uint8_t>(crc >> 24);
  file[at + 1] = static_cast<uint8_t>(crc >> 16);
  file[at + 2] = static_cast<uint8_t>(crc >> 8);
  file[at + 3] = static_cast<uint8_t>(crc);
}

Bytes write_jpeg(int width, int height, int components, const Bytes& samples, int quality,
                 bool progressive) {
  return written(picture_encoding::write_jpeg(width, height, components, samples, quality,
                                              progressive, false),
                 "JPEG fixture not written");
}

Bytes write_j2k(const J2kPicture& picture) {
  return written(picture_encoding::write_j2k(picture), "JPEG-2000 fixture not written");
}

J2kPicture j2k_rgb(int width, int height, bool jp2, int precision) {
  J2kPicture picture;
  picture.width = width;
  picture.height = height;
  picture.precision = precision;
  picture.jp2 = jp2;
  picture.colour_space = OPJ_CLRSPC_SRGB;
  // For precision 8, max is 255. std::max(1, ...) keeps a width or height of 1 from dividing by
  // zero and gives 0 there.
  const int max = (1 << precision) - 1;
  for (int k = 0; k < 3; ++k) {
    J2kComponent component;
    component.samples.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Component 0 ramps from 0 to max across x, and component 1 ramps across y. Component 2
        // alternates max/4 and max/2 pixel by pixel.
        const int value = k == 0 ? x * max / std::max(1, width - 1)
                          : k == 1 ? y * max / std::max(1, height - 1)
                                   : (x + y) % 2 == 0 ? max / 4 : max / 2;
        component.samples[static_cast<size_t>(y) * width + x] = value;
      }
    }
    picture.components.push_back(std::move(component));
  }
  return picture;
}

Bytes smooth_rgb(int width, int height) {
  Bytes samples(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &samples[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, width - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, height - 1));
      // Blue is not constant: it alternates 200 and 60 in 8 x 8 squares. For example, pixel (8, 0)
      // falls in square (1, 0), which has an odd sum and gets 200.
      p[2] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) != 0 ? 200 : 60);
    }
  }
  return samples;
}

Bytes read_file(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened gives an empty result; a read error ends the loop early with the
  // bytes read so far.
  if (file == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(file);
  return bytes;
}

}  // namespace image_fixture
