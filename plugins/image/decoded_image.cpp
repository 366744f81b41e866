/*
 * Sizes and allocates a decoded picture's pixel block under three limits in turn: the picture's
 * sides and pixel count, then overflow of the byte size, then the document's memory budget before
 * the system allocation. allocate sets the failure text before each stage, so whichever check
 * returns early leaves its own reason behind.
 */
#include "plugins/image/decoded_image.h"

#include <limits>
#include <new>

size_t DecodedImage::byte_size() const {
  // An image without pixels counts as 0 bytes, whatever sides it records.
  if (!pixels) return 0;
  return checked_size(width, height, bytes_per_pixel);
}

bool DecodedImage::is_acceptable_picture(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  return width * height <= kMaxImagePixels;
}

size_t DecodedImage::checked_size(int64_t width, int64_t height, int64_t bytes_per_pixel) {
  if (width <= 0 || height <= 0 || bytes_per_pixel <= 0) return 0;
  if (width > kMaxImageSide || height > kMaxImageSide) return 0;
  // Sides are at most 2^15, so width * height fits in 2^30; the pixel size is bounded by
  // what fits in the remaining range of size_t.
  const uint64_t pixel_count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // Dividing instead of multiplying tests the product before it can wrap. For example, 2^30 pixels
  // at 8 bytes needs 2^33 bytes, which passes with a 64-bit size_t but fails with a 32-bit one,
  // where max / 2^30 is 3.
  if (static_cast<uint64_t>(bytes_per_pixel) > std::numeric_limits<size_t>::max() / pixel_count) {
    return 0;
  }
  return static_cast<size_t>(pixel_count * static_cast<uint64_t>(bytes_per_pixel));
}

bool DecodedImage::allocate(int new_width, int new_height, int new_bytes_per_pixel) {
  // Clearing first means any failure below leaves the image empty, with its old block and budget
  // already given back.
  clear();
  failure = kTooLarge;
  if (!is_acceptable_picture(new_width, new_height)) return false;
  const size_t size = checked_size(new_width, new_height, new_bytes_per_pixel);
  if (size == 0) return false;
  failure = kOverBudget;
  // The budget is taken before the system allocation; if new fails, the release below returns the
  // budget, so a failed call holds none.
  if (!memory.take(static_cast<int64_t>(size))) return false;
  failure = kOutOfMemory;
  pixels.reset(new (std::nothrow) uint8_t[size]);
  if (!pixels) {
    memory.release();
    return false;
  }
  // The shape is recorded only on success; a failed call keeps the zeros that clear() set.
  failure = nullptr;
  width = new_width;
  height = new_height;
  bytes_per_pixel = new_bytes_per_pixel;
  return true;
}

void DecodedImage::clear() {
  pixels.reset();
  memory.release();
  width = 0;
  height = 0;
  bytes_per_pixel = 0;
}
