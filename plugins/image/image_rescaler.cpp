#include "plugins/image/image_rescaler.h"

#include <algorithm>
#include <new>

#include "plugins/image/decoded_image.h"

int64_t NearestPowerOfTwo(int64_t n) {
  if (n <= 0) return 1;
  int64_t upper = 1;
  // The bound only keeps the doubling defined for absurd inputs; picture sides are far below.
  while (upper < n && upper < (int64_t{1} << 62)) upper *= 2;
  const int64_t lower = upper / 2;
  return (n - lower < (upper - n) / 2) ? lower : upper;
}

bool RescaleImageBilinear(int bits_per_pixel, const uint8_t* source, int source_width,
                          int source_height, uint8_t* destination, int destination_width,
                          int destination_height) {
  if (bits_per_pixel != 8 && bits_per_pixel != 24 && bits_per_pixel != 32) return false;
  if (source == nullptr || destination == nullptr) return false;
  const auto side_ok = [](int side) { return side > 0 && side <= kMaxImageSide; };
  if (!side_ok(source_width) || !side_ok(source_height) || !side_ok(destination_width) ||
      !side_ok(destination_height)) {
    return false;
  }
  const int channels = bits_per_pixel / 8;
  // With sides of at most 2^15 every product below stays inside 32-bit signed range.
  const int32_t step_x =
      destination_width > 1 ? ((source_width - 1) * 65536) / (destination_width - 1) : 0;
  const int32_t step_y =
      destination_height > 1 ? ((source_height - 1) * 65536) / (destination_height - 1) : 0;
  const size_t source_pitch = static_cast<size_t>(source_width) * channels;

  uint8_t* out = destination;
  // The running sums are 64-bit only because the increment after the last row or column
  // may pass 2^31; every value that is used stays in range.
  int64_t fy = 0;
  for (int j = 0; j < destination_height; ++j, fy += step_y) {
    const int32_t sy = static_cast<int32_t>(fy >> 16);
    const int32_t wy = static_cast<int32_t>(fy & 0xFFFF);
    const int32_t sy1 = std::min(sy + 1, source_height - 1);
    const uint8_t* row0 = source + static_cast<size_t>(sy) * source_pitch;
    const uint8_t* row1 = source + static_cast<size_t>(sy1) * source_pitch;
    int64_t fx = 0;
    for (int i = 0; i < destination_width; ++i, fx += step_x) {
      const int32_t sx = static_cast<int32_t>(fx >> 16);
      const int32_t wx = static_cast<int32_t>(fx & 0xFFFF);
      const int32_t sx1 = std::min(sx + 1, source_width - 1);
      const uint8_t* p00 = row0 + static_cast<size_t>(sx) * channels;
      const uint8_t* p01 = row0 + static_cast<size_t>(sx1) * channels;
      const uint8_t* p10 = row1 + static_cast<size_t>(sx) * channels;
      const uint8_t* p11 = row1 + static_cast<size_t>(sx1) * channels;
      for (int c = 0; c < channels; ++c) {
        const int32_t top = (p00[c] * (0xFFFF - wx) + p01[c] * wx) >> 16;
        const int32_t bottom = (p10[c] * (0xFFFF - wx) + p11[c] * wx) >> 16;
        *out++ = static_cast<uint8_t>((top * (0xFFFF - wy) + bottom * wy) >> 16);
      }
    }
  }
  return true;
}

bool BringToPowerOfTwo(DecodedImage& image) {
  if (!image.pixels) return false;
  const int64_t new_width = NearestPowerOfTwo(image.width);
  const int64_t new_height = NearestPowerOfTwo(image.height);
  if (new_width == image.width && new_height == image.height) return true;

  const size_t size = DecodedImage::checked_size(new_width, new_height, image.bytes_per_pixel);
  if (size == 0) {
    image.failure = DecodedImage::kTooLarge;
    return false;
  }
  // Both blocks are held while the one is scaled into the other.
  DocumentMemoryC::HoldC scaled_memory;
  if (!scaled_memory.take(static_cast<int64_t>(size))) {
    image.failure = DecodedImage::kOverBudget;
    return false;
  }
  const int bpp = image.bytes_per_pixel;
  const bool scalable = bpp == 1 || bpp == 3 || bpp == 4;
  // A block the rescaler cannot fill is zeroed rather than left with whatever memory held.
  std::unique_ptr<uint8_t[]> scaled(scalable ? new (std::nothrow) uint8_t[size]
                                             : new (std::nothrow) uint8_t[size]());
  if (!scaled) {
    image.failure = DecodedImage::kOutOfMemory;
    return false;
  }
  if (scalable) {
    RescaleImageBilinear(bpp * 8, image.pixels.get(), image.width, image.height, scaled.get(),
                         static_cast<int>(new_width), static_cast<int>(new_height));
  }
  image.pixels = std::move(scaled);
  image.memory = std::move(scaled_memory);
  image.width = static_cast<int>(new_width);
  image.height = static_cast<int>(new_height);
  return true;
}
