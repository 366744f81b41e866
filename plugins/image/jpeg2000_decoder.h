#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedImage;

// Decodes JPEG-2000 pictures (JP2 files and raw code streams) from memory into bottom-up
// pixels. sRGB pictures keep their components as decoded (red, green, blue and any alpha),
// each sample in (precision + 7) / 8 bytes, most significant first. Every other colour space
// (gray, gray with alpha, sYCC, ICC-described) is converted to 8-bit RGB; other components
// are dropped by that conversion. Raw code streams carry no colour space: three or more
// components are sRGB, fewer are gray.
class Jpeg2000Decoder {
 public:
  enum class Format { kNone, kJp2, kCodeStream };

  // Most components a picture may have: gray, gray with alpha, RGB, RGBA. Checked from the
  // header, before the decoder allocates the sample planes.
  static constexpr int kMaxComponents = 4;

  // Tells the format from the file's signature: the JP2 signature box, or a code stream's
  // SOC marker followed by SIZ.
  static Format detect(const uint8_t* bytes, size_t size);

  // Decodes the whole picture. A truncated or corrupt stream, components of different sizes
  // where no conversion resamples them, an unsupported colour space, more than
  // kMaxComponents components, a picture that DecodedImage::is_acceptable_picture refuses
  // or more tiles than the stream has bytes to code fail and leave the image empty. Sides,
  // components and tiles are checked from the main header before the decoder reads it.
  static bool decode(const uint8_t* data, size_t size, DecodedImage& image);
};
