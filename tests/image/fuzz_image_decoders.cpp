// Decodes arbitrary bytes as the picture importers' stored files and brings the result to
// power-of-two sides, as a document load does. Bytes that begin with the PNG signature go to
// the PNG decoder without it (the PNG importer stores them so); all others to the JPEG and
// JPEG-2000 decoder, which tells the format from the signature.

#include <cstddef>
#include <cstdint>

#include "plugins/image/decoded_image.h"
#include "plugins/image/image_rescaler.h"
#include "plugins/image/jpg_image_decoder.h"
#include "plugins/image/png_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage image;
  bool decoded;
  if (PngDecoder::has_signature(data, size)) {
    PngDecoder decoder;
    decoded = decoder.decode(data + PngDecoder::kSignatureSize, size - PngDecoder::kSignatureSize,
                             image);
  } else {
    decoded = JpgImageDecoder::decode(data, size, image);
  }
  if (!decoded) {
    // A refused picture leaves nothing behind.
    if (image.pixels != nullptr) __builtin_trap();
    return 0;
  }
  // What decodes is whole and inside the picture limit.
  if (!DecodedImage::is_acceptable_picture(image.width, image.height) || image.byte_size() == 0) {
    __builtin_trap();
  }
  BringToPowerOfTwo(image);
  return 0;
}
