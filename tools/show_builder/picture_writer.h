#pragma once

#include <cstdint>
#include <vector>

// The show's pictures: RGB pixels made from formulas, and their encodings as PNG (libpng),
// JPEG (libjpeg) and JPEG-2000 (OpenJPEG). Every encoder is deterministic, so two builds of
// the show give the same bytes.
namespace show_pictures {

using Bytes = std::vector<uint8_t>;

// Interleaved 8-bit RGB, top-down, and an alpha byte a pixel when the picture has one.
struct Picture {
  int width = 0;
  int height = 0;
  Bytes rgb;
  Bytes alpha;  // empty for an opaque picture
};

Picture solid(int width, int height, uint8_t r, uint8_t g, uint8_t b);
// A diagonal blend between two colours with soft bands.
Picture gradient(int width, int height, const uint8_t from[3], const uint8_t to[3]);
// Concentric rings around the centre; phase (0..1) moves them outwards.
Picture rings(int width, int height, double phase, int hue);
// The same rings whose light fades smoothly to nothing before the picture's border (black
// from 0.47 of the side from the centre on), so a square drawn with it shows no edge.
Picture glow_rings(int width, int height, int hue);
// The gradient's colours over an alpha of rolling bumps, for a field of boxes raised as high
// as the alpha.
Picture relief(int width, int height, const uint8_t from[3], const uint8_t to[3]);
// Checkers of the cell size, tinted by hue.
Picture checkers(int width, int height, int cell, int hue);
// A classic sine plasma at phase t, the same again at t + 2 pi.
Picture plasma(int width, int height, double t);
// Ground seen from above: soft patches of grass greens and dry ochre that join seamlessly
// at the edges, the pattern repeated the given times across and down.
Picture meadow(int width, int height, int repeats);

// Empty on failure. With alpha the file is RGBA; JPEG and JPEG-2000 keep the colours only.
Bytes encode_png(const Picture& picture);
Bytes encode_jpeg(const Picture& picture, int quality);
// A JP2 file when jp2, otherwise a raw code stream; lossless.
Bytes encode_j2k(const Picture& picture, bool jp2);

}  // namespace show_pictures
