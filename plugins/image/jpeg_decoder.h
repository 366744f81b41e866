#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedImage;

// Decodes baseline and progressive JPEG files from memory into bottom-up RGB pixels (3
// bytes per pixel); gray pictures come out as RGB with equal components. CMYK and YCCK
// files have no RGB form here and are refused.
class JpegDecoder {
 public:
  // True when the bytes begin with the JPEG start-of-image marker FF D8.
  static bool has_signature(const uint8_t* bytes, size_t size);

  // Decodes the whole file. Any error or corrupt-data warning of the decoder (a truncated
  // file among them), or a picture that DecodedImage::is_acceptable_picture refuses (checked
  // from the header), fails the decode and leaves the image empty; the decoder never ends
  // the process.
  static bool decode(const uint8_t* data, size_t size, DecodedImage& image);
};
