#include "plugins/image/png_decoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/system/debug_sink.h"
#include "plugins/image/decoded_image.h"

namespace {

constexpr uint8_t kPngSignature[PngDecoder::kSignatureSize] = {137, 80, 78, 71, 13, 10, 26, 10};

// Everything the libpng callbacks and the setjmp frame share. Plain data only, so that a
// longjmp out of libpng skips no destructor.
struct PngReadContext {
  const uint8_t* data;
  size_t size;
  size_t position;
  DecodedImage* image;
  png_bytep* rows;  // row table, freed by the caller
  int colour_type;
  int bit_depth;
};

void read_stored(png_structp png, png_bytep out, size_t length) {
  auto* context = static_cast<PngReadContext*>(png_get_io_ptr(png));
  // A request past the stored bytes is a truncated file: fail instead of reading on.
  if (length > context->size - context->position) png_error(png, "Read past the stored bytes");
  std::memcpy(out, context->data + context->position, length);
  context->position += length;
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  platform::debug_printf("PNG decode error: %s\n", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp message) {
  platform::debug_printf("PNG decode warning: %s\n", message);
}

// libpng holds its state across a longjmp, so no object with a destructor may live in this
// frame; the caller owns the image and frees the row table.
bool decode_with_libpng(PngReadContext* context) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, context, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  png_infop end_info = info != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || end_info == nullptr) {
    png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, &end_info);
    return false;
  }

  png_set_read_fn(png, context, read_stored);
  png_set_sig_bytes(png, static_cast<int>(PngDecoder::kSignatureSize));
  // Refused in the header, before libpng or we allocate anything for the rows.
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // Only the pixels, the palette and its transparency make the texture. Every other
  // ancillary chunk (texts, profiles) is passed over unread, so a file of compressed texts
  // cannot make libpng inflate megabytes per chunk before the first row.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  context->bit_depth = png_get_bit_depth(png, info);
  context->colour_type = png_get_color_type(png, info);
  // A small file may claim a huge picture: refuse it before a single row is allocated.
  if (!DecodedImage::is_acceptable_picture(width, height)) png_error(png, DecodedImage::kTooLarge);

  if (context->colour_type == PNG_COLOR_TYPE_GRAY ||
      context->colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  } else if (context->colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_set_expand(png);
  }
  // Not a pixel transformation: it makes png_read_image deliver interlaced pictures whole.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const size_t row_bytes = png_get_rowbytes(png, info);
  const size_t bytes_per_pixel = width != 0 ? row_bytes / width : 0;
  if (bytes_per_pixel == 0 || bytes_per_pixel * width != row_bytes) {
    png_error(png, "Unexpected row size");
  }
  if (!context->image->allocate(static_cast<int>(width), static_cast<int>(height),
                                static_cast<int>(bytes_per_pixel))) {
    png_error(png, context->image->failure);
  }
  context->rows = new (std::nothrow) png_bytep[height];
  if (context->rows == nullptr) {
    context->image->failure = DecodedImage::kOutOfMemory;
    png_error(png, context->image->failure);
  }
  // Picture row i goes to buffer row height - 1 - i: the buffer is bottom-up.
  for (png_uint_32 i = 0; i < height; ++i) {
    context->rows[i] = context->image->pixels.get() + (height - 1 - i) * row_bytes;
  }
  png_read_image(png, context->rows);
  png_read_end(png, end_info);
  png_destroy_read_struct(&png, &info, &end_info);
  return true;
}

}  // namespace

bool PngDecoder::has_signature(const uint8_t* bytes, size_t size) {
  return bytes != nullptr && size >= kSignatureSize &&
         std::memcmp(bytes, kPngSignature, kSignatureSize) == 0;
}

bool PngDecoder::decode(const uint8_t* stored, size_t stored_size, DecodedImage& image) {
  colour_type_ = -1;
  bit_depth_ = 0;
  image.clear();
  if (stored == nullptr || stored_size == 0) return false;

  PngReadContext context{stored, stored_size, 0, &image, nullptr, -1, 0};
  const bool ok = decode_with_libpng(&context);
  delete[] context.rows;
  colour_type_ = context.colour_type;
  bit_depth_ = context.bit_depth;
  if (!ok) image.clear();
  return ok;
}
