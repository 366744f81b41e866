#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/document_memory.h"

// Largest picture side the decoders accept. The rescaler steps in 16.16 fixed point with
// 32-bit signed arithmetic, where (side - 1) * 65536 overflows past 2^15; the same bound
// keeps the largest pixel block (32768 x 32768 x 8 bytes) well inside size arithmetic.
// Each decoder checks the stored sides against it before anything is allocated.
inline constexpr int kMaxImageSide = 32768;

// Most pixels one stored picture may have: 4096 x 4096 (16,777,216), the largest texture the
// graphics cards of the shows' time take and far above any picture a show holds. Each decoder
// checks the sides its header gives before it decodes or allocates anything, so a small file
// that claims a huge picture costs nothing. The power-of-two step may still grow a picture
// under the limit by up to 1.5 a side.
inline constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

// Pixels of one decoded picture in the layout the texture upload takes: components
// interleaved, rows tightly packed (width * bytes_per_pixel bytes each) and bottom-up (the
// first row in memory is the bottom row of the picture). Samples of more than 8 bits take
// two bytes, most significant first, which gives pixel sizes such as 6 or 8.
struct DecodedImage {
  // Why allocate or BringToPowerOfTwo found no block, as the decoders report it.
  static constexpr const char* kTooLarge = "Picture too large";
  static constexpr const char* kOverBudget = "Picture does not fit in the document's memory";
  static constexpr const char* kOutOfMemory = "Out of memory";

  int width = 0;
  int height = 0;
  int bytes_per_pixel = 0;
  std::unique_ptr<uint8_t[]> pixels;
  // The document's memory taken for the pixels; whoever keeps them keeps it with them.
  DocumentMemoryC::HoldC memory;
  // One of the texts above when the last allocate (or BringToPowerOfTwo) failed, else null.
  // Kept by clear(), so that a decoder that clears the image on its way out keeps the reason.
  const char* failure = nullptr;

  // Number of pixel bytes: width * height * bytes_per_pixel.
  size_t byte_size() const;

  // Whether a picture of these sides may be decoded: both sides positive and at most
  // kMaxImageSide, and at most kMaxImagePixels pixels in all.
  static bool is_acceptable_picture(int64_t width, int64_t height);

  // Byte size for the given sides and pixel size, or 0 when a side or the pixel size is not
  // positive, a side passes kMaxImageSide, or the product would overflow.
  static size_t checked_size(int64_t width, int64_t height, int64_t bytes_per_pixel);

  // Replaces the pixels with an uninitialised block of the given shape, taken from the
  // document's memory first; the decoders write every byte. Returns false (and leaves the
  // image empty, with the reason in `failure`) when the sides are not an acceptable picture,
  // the shape is refused by checked_size, the document's memory has no room for it or the
  // system has no memory for it. Never throws.
  bool allocate(int new_width, int new_height, int new_bytes_per_pixel);

  // Empties the image and gives back its memory.
  void clear();
};
