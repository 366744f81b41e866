#pragma once

#include <cstddef>
#include <cstdint>

struct DecodedImage;

// Decodes the PNG pictures that the PNG importer keeps in documents. Gray pictures become
// RGB and gray with alpha RGBA; palette pictures become RGB, or RGBA when the file has a
// transparency chunk. 16-bit samples stay 16-bit (two bytes, most significant first, so 6 or
// 8 bytes per pixel), as the stored pictures have always decoded.
class PngDecoder {
 public:
  // Size of the signature that the importer checks and strips before storing a file.
  static constexpr size_t kSignatureSize = 8;

  // True when the bytes begin with the PNG signature 137 80 78 71 13 10 26 10.
  static bool has_signature(const uint8_t* bytes, size_t size);

  // Decodes the stored bytes (a PNG file without its signature) into bottom-up pixels.
  // A truncated or corrupt stream, or a picture that DecodedImage::is_acceptable_picture
  // refuses (checked from the header, before any row is allocated), fails and leaves the
  // image empty. Ancillary chunks other than the transparency are passed over unread.
  // Remembers the file's colour type and bit depth for the information line.
  bool decode(const uint8_t* stored, size_t stored_size, DecodedImage& image);

  // PNG colour type of the last decoded picture: 0 gray, 2 RGB, 3 palette, 4 gray with
  // alpha, 6 RGB with alpha; -1 before a header was read.
  int colour_type() const { return colour_type_; }
  // PNG bit depth per sample of the last decoded picture; 0 before a header was read.
  int bit_depth() const { return bit_depth_; }

 private:
  int colour_type_ = -1;
  int bit_depth_ = 0;
};
