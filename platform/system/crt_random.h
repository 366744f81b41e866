#pragma once

#include <cstdint>

namespace platform {

// The C runtime's pseudo-random generator as the image and procedural effects expect it:
// the same sequence for the same seed on every C library, because effects seed it with the
// frame time and their look depends on the numbers drawn. Main thread only.

// Largest value crt_rand returns.
inline constexpr int kCrtRandMax = 0x7FFF;

// Seeds the generator; before the first call the state is 1.
void crt_srand(uint32_t seed);

// Advances the state (state * 214013 + 2531011, modulo 2^32) and returns bits 16..30 of it.
int crt_rand();

}  // namespace platform
