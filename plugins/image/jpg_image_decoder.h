#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedImage;

// The pixel decoder of the JPG/JPEG-2000 importer: the stored file is a JPEG, a JP2 file or
// a JPEG-2000 code stream, told apart by its signature, whatever its name said.
class JpgImageDecoder {
 public:
  enum class Format { kNone, kJp2, kCodeStream, kJpeg };

  // The format the bytes' signature names, kNone for anything else.
  static Format detect(const uint8_t* bytes, size_t size);

  // Decodes the stored file into bottom-up pixels (see JpegDecoder and Jpeg2000Decoder for
  // the pixel layouts). Fails, leaving the image empty, for an unknown format or bad data.
  static bool decode(const uint8_t* data, size_t size, DecodedImage& image);
};
