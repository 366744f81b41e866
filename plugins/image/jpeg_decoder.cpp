#include "plugins/image/jpeg_decoder.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

#include "platform/system/debug_sink.h"
#include "plugins/image/decoded_image.h"

namespace {

// libjpeg's error manager extended with the jump target; plain data only.
struct JpegErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

void log_message(j_common_ptr info, const char* kind) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  platform::debug_printf("JPEG decode %s: %s\n", kind, text);
}

// The library's own handler ends the process; leave the decode instead.
[[noreturn]] void on_error_exit(j_common_ptr info) {
  log_message(info, "error");
  longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Level -1 is a warning about the data (premature end, corrupt entropy data, bad markers);
// the decoder would go on and fill the rest with gray. Such a picture is refused instead.
// Higher levels are trace messages and are dropped.
void on_emit_message(j_common_ptr info, int level) {
  if (level >= 0) return;
  log_message(info, "warning");
  longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->jump, 1);
}

// Runs libjpeg between setjmp and longjmp, so no object with a destructor may live in this
// frame; the caller owns the image.
bool decode_with_libjpeg(const uint8_t* data, size_t size, DecodedImage* image) {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = on_error_exit;
  errors.base.emit_message = on_emit_message;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // A small file may claim a huge picture: refuse it before the decoder sets up its
  // buffers, which for a progressive file hold every coefficient of the picture.
  if (!DecodedImage::is_acceptable_picture(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }

  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      // Gray is widened to RGB by the library itself.
      info.out_color_space = JCS_RGB;
      break;
    default:
      jpeg_destroy_decompress(&info);
      return false;
  }
  if (!image->allocate(static_cast<int>(info.image_width), static_cast<int>(info.image_height),
                       3)) {
    platform::debug_printf("JPEG decode error: %s\n", image->failure);
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  if (info.output_width != info.image_width || info.output_height != info.image_height ||
      info.output_components != 3) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const size_t pitch = static_cast<size_t>(info.output_width) * 3;
  while (info.output_scanline < info.output_height) {
    // Picture row y goes to buffer row height - 1 - y: the buffer is bottom-up.
    JSAMPROW row = image->pixels.get() + (info.output_height - 1 - info.output_scanline) * pitch;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) {
      jpeg_destroy_decompress(&info);
      return false;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool JpegDecoder::has_signature(const uint8_t* bytes, size_t size) {
  return bytes != nullptr && size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

bool JpegDecoder::decode(const uint8_t* data, size_t size, DecodedImage& image) {
  image.clear();
  // jpeg_mem_src takes an unsigned long length; 64-bit here, so every size fits.
  if (!has_signature(data, size)) return false;
  const bool ok = decode_with_libjpeg(data, size, &image);
  if (!ok) image.clear();
  return ok;
}
