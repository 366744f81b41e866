#pragma once

#include <cstdint>

// Ticks are 32-bit words, in stored documents and on the player's clock: a sum or difference
// that leaves the range keeps the low 32 bits, as the machine word computes it, without the
// undefined signed overflow. Stored offsets may be anything, and a time that wraps is still
// a time.

// a - b, wrapped.
constexpr int32_t tick_difference(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// a + b, wrapped.
constexpr int32_t tick_sum(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
