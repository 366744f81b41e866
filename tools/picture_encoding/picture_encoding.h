#pragma once

#include <cstdint>
#include <vector>

// Picture files written from samples: PNG (libpng), JPEG (libjpeg) and JPEG-2000 (OpenJPEG).
// Every encoder is deterministic, so the same samples always give the same bytes. Each answers
// empty bytes when it cannot write the picture.
namespace picture_encoding {

using Bytes = std::vector<uint8_t>;

struct PngPicture {
  int width = 0;
  int height = 0;
  int colour_type = 2;  // PNG colour type
  int bit_depth = 8;
  bool interlaced = false;
  Bytes rows;           // raw rows top-down, in PNG sample layout (big-endian 16-bit, packed)
  Bytes palette;        // RGB triples for colour type 3
  Bytes transparency;   // tRNS: palette alphas, or a 16-bit gray/RGB key
};

// A whole PNG file, signature included; empty also when the rows do not fill the picture.
Bytes write_png(const PngPicture& picture);

// A JPEG file of `components` (1 gray, 3 RGB, 4 CMYK) interleaved 8-bit samples, top-down,
// coded at the given quality, with the colour halved across and down as encoders do by
// default when `subsampled`, else at full resolution.
Bytes write_jpeg(int width, int height, int components, const Bytes& samples, int quality,
                 bool progressive, bool subsampled);

struct J2kComponent {
  int dx = 1;
  int dy = 1;
  std::vector<int32_t> samples;  // its own width x height, top-down
};

struct J2kPicture {
  int width = 0;
  int height = 0;
  int precision = 8;
  int colour_space = 1;  // OPJ_COLOR_SPACE value written into the JP2 colour box
  bool jp2 = true;       // JP2 file, otherwise a raw code stream
  bool lossy = false;    // irreversible 9/7 transform at a moderate rate
  std::vector<J2kComponent> components;
};

// A JP2 file or JPEG-2000 code stream, losslessly coded unless `lossy` is set; empty also
// when a component's samples do not fill it.
Bytes write_j2k(const J2kPicture& picture);

}  // namespace picture_encoding
