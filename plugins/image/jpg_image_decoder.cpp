/*
 * Picks the decoder for a stored JPG-importer file from its first bytes. detect asks
 * Jpeg2000Decoder first and checks the JPEG marker only when neither JPEG-2000 form matches;
 * decode hands the whole buffer to whichever decoder detect names.
 */
#include "plugins/image/jpg_image_decoder.h"

#include "plugins/image/decoded_image.h"
#include "plugins/image/jpeg2000_decoder.h"
#include "plugins/image/jpeg_decoder.h"

JpgImageDecoder::Format JpgImageDecoder::detect(const uint8_t* bytes, size_t size) {
  // Same order as the formats were always tried: JP2, code stream, JPEG.
  switch (Jpeg2000Decoder::detect(bytes, size)) {
    case Jpeg2000Decoder::Format::kJp2: return Format::kJp2;
    case Jpeg2000Decoder::Format::kCodeStream: return Format::kCodeStream;
    case Jpeg2000Decoder::Format::kNone: break;
  }
  return JpegDecoder::has_signature(bytes, size) ? Format::kJpeg : Format::kNone;
}

bool JpgImageDecoder::decode(const uint8_t* data, size_t size, DecodedImage& image) {
  switch (detect(data, size)) {
    case Format::kJp2:
    case Format::kCodeStream: return Jpeg2000Decoder::decode(data, size, image);
    case Format::kJpeg: return JpegDecoder::decode(data, size, image);
    case Format::kNone: break;
  }
  // No decoder ran, so the image is emptied here to keep the empty-on-failure rule.
  image.clear();
  return false;
}
