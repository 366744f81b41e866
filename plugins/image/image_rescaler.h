#pragma once

#include <cstdint>

struct DecodedImage;

// Power of two nearest to a picture side, rounding down only while the side is less than
// about two thirds of the next power: 0 -> 1, 170 -> 128, 171 -> 256, 341 -> 512.
// Exact for every non-negative side; sides of 0 or less give 1.
int64_t NearestPowerOfTwo(int64_t n);

// Bilinear rescale in 16.16 fixed point for 8, 24 or 32 bits per pixel (1, 3 or 4 one-byte
// channels), rows tightly packed. Any other pixel size, or a side that is not positive or
// passes kMaxImageSide (where the fixed-point steps would overflow), writes nothing and
// returns false. The weights sum to 0xFFFF, so a sample taken on a source pixel comes out
// slightly darker (255 becomes 253); stored pictures have always looked that way.
bool RescaleImageBilinear(int bits_per_pixel, const uint8_t* source, int source_width,
                          int source_height, uint8_t* destination, int destination_width,
                          int destination_height);

// Brings a decoded picture to power-of-two sides (NearestPowerOfTwo of each side). A picture
// whose sides already are those powers is left alone. Otherwise the pixels are replaced by a
// block of the new sides, rescaled when the pixel size is 1, 3 or 4 bytes; other pixel sizes
// (16-bit samples) cannot be rescaled and get a zero-filled block of the new sides, which the
// texture upload refuses anyway. The new block is taken from the document's memory while the
// old one is still held. Returns false, leaving the picture as it was and the reason in its
// `failure`, when the new block cannot be had.
bool BringToPowerOfTwo(DecodedImage& image);
