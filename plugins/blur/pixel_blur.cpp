#include "plugins/blur/pixel_blur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "plugins/blur/blur_kernel.h"

namespace {

constexpr int BYTES_PER_PIXEL = 4;
// Weights are in 1/256ths: a sum of 255 times 256 still fits 16 bits.
constexpr int WEIGHT_ONE = 256;
// The furthest a tap reaches: the largest radius and one more pixel for a fractional offset.
constexpr int MAX_REACH = 34;

// Sums are made sixteen bytes at a time in vector registers (the compilers' vector types, which
// every x86-64 processor runs, in one register where it has 256-bit ones); buffers are sized
// in whole groups of sixteen. The two loops over a row are built twice, for processors with
// 256-bit registers and for the others, and the loader picks the one the processor runs.
constexpr size_t GROUP = 16;
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Sums16 = uint16_t __attribute__((vector_size(32)));

size_t whole_groups(size_t bytes) { return (bytes + GROUP - 1) / GROUP; }

// sums[i] = weight * source[i] over the groups.
void start_sums(uint16_t* sums, const uint8_t* source, uint16_t weight, size_t groups) {
  for (size_t g = 0; g < groups; ++g) {
    Bytes16 bytes;
    std::memcpy(&bytes, source + g * GROUP, sizeof bytes);
    const Sums16 sum = __builtin_convertvector(bytes, Sums16) * weight;
    std::memcpy(sums + g * GROUP, &sum, sizeof sum);
  }
}

// sums[i] += weight * source[i] over the groups.
void accumulate(uint16_t* sums, const uint8_t* source, uint16_t weight, size_t groups) {
  for (size_t g = 0; g < groups; ++g) {
    Bytes16 bytes;
    Sums16 sum;
    std::memcpy(&bytes, source + g * GROUP, sizeof bytes);
    std::memcpy(&sum, sums + g * GROUP, sizeof sum);
    sum += __builtin_convertvector(bytes, Sums16) * weight;
    std::memcpy(sums + g * GROUP, &sum, sizeof sum);
  }
}

// The round's sums over one row: the first tap starts them, the others add to them.
__attribute__((target_clones("avx2", "default")))
void sum_taps(uint16_t* sums, const uint8_t* const* sources, const PixelBlur::Taps& taps,
              size_t groups) {
  start_sums(sums, sources[0], taps.weight[0], groups);
  for (int t = 1; t < taps.count; ++t) accumulate(sums, sources[t], taps.weight[t], groups);
}

// The row's colours from the sums, rounded; its alpha from the source row. The row must have
// room for its whole last group.
__attribute__((target_clones("avx2", "default")))
void write_row(uint8_t* row, const uint16_t* sums, const uint8_t* alpha_source, int width,
               size_t groups) {
  for (size_t g = 0; g < groups; ++g) {
    Sums16 sum;
    std::memcpy(&sum, sums + g * GROUP, sizeof sum);
    const Bytes16 bytes = __builtin_convertvector((sum + WEIGHT_ONE / 2) / WEIGHT_ONE, Bytes16);
    std::memcpy(row + g * GROUP, &bytes, sizeof bytes);
  }
  const size_t bytes = static_cast<size_t>(width) * BYTES_PER_PIXEL;
  for (size_t i = BYTES_PER_PIXEL - 1; i < bytes; i += BYTES_PER_PIXEL) row[i] = alpha_source[i];
}

// Weights by offset (from -MAX_REACH) into taps of 1/256ths adding up to 256: each rounded,
// the rounding's remainder given to the largest, of equal ones the nearest the middle, so an
// even kernel stays even.
PixelBlur::Taps quantize(const double* weights) {
  PixelBlur::Taps taps;
  int total = 0;
  int largest = -1;
  for (int i = 0; i <= 2 * MAX_REACH; ++i) {
    const int weight = static_cast<int>(std::floor(weights[i] * WEIGHT_ONE + 0.5));
    if (weight <= 0) continue;
    if (taps.count == PixelBlur::Taps::MAX_TAPS) break;
    if (largest < 0 || weight > taps.weight[largest] ||
        (weight == taps.weight[largest] &&
         std::abs(i - MAX_REACH) < std::abs(taps.offset[largest]))) {
      largest = taps.count;
    }
    taps.offset[taps.count] = i - MAX_REACH;
    taps.weight[taps.count] = static_cast<uint16_t>(weight);
    ++taps.count;
    total += weight;
  }
  if (largest >= 0) {
    taps.weight[largest] = static_cast<uint16_t>(taps.weight[largest] + WEIGHT_ONE - total);
  }
  return taps;
}

// An equal-weight average of samples at the offsets, a fractional offset shared linearly
// between the two pixels beside it.
PixelBlur::Taps average_of(const float* offsets, int count) {
  double weights[2 * MAX_REACH + 1] = {};
  for (int k = 0; k < count; ++k) {
    const double offset = offsets[k];
    const double below = std::floor(offset);
    const double share = offset - below;
    const int at = static_cast<int>(below) + MAX_REACH;
    if (at < 0 || at + 1 > 2 * MAX_REACH) continue;
    weights[at] += (1.0 - share) / count;
    weights[at + 1] += share / count;
  }
  return quantize(weights);
}

}  // namespace

PixelBlur::Taps PixelBlur::fine_taps(const BlurKernel& kernel) {
  float offsets[BlurKernel::MAX_SAMPLES];
  for (int i = 0; i < kernel.get_fine_count(); ++i) offsets[i] = kernel.get_fine_offset(i);
  return average_of(offsets, kernel.get_fine_count());
}

PixelBlur::Taps PixelBlur::coarse_taps(const BlurKernel& kernel) {
  float offsets[BlurKernel::MAX_SAMPLES];
  for (int i = 0; i < kernel.get_coarse_count(); ++i) offsets[i] = kernel.get_coarse_offset(i);
  return average_of(offsets, kernel.get_coarse_count());
}

void PixelBlur::blur(uint8_t* pixels, int width, int height, int axes, const BlurKernel& kernel) {
  if (pixels == nullptr || width <= 0 || height <= 0) return;
  const Taps fine = fine_taps(kernel);
  const Taps coarse = coarse_taps(kernel);
  for (int axis : {HORIZONTAL, VERTICAL}) {
    if ((axes & axis) == 0) continue;
    run_round(pixels, width, height, axis, fine);
    run_round(pixels, width, height, axis, coarse);
  }
}

void PixelBlur::run_round(uint8_t* pixels, int width, int height, int axis, const Taps& taps) {
  if (taps.count == 0) return;
  const size_t row_bytes = static_cast<size_t>(width) * BYTES_PER_PIXEL;
  const size_t groups = whole_groups(row_bytes);
  m_sums.resize(groups * GROUP);
  // Each row is written through a copy with room for its whole last group.
  m_out.resize(groups * GROUP);
  const uint8_t* sources[Taps::MAX_TAPS];
  if (axis == HORIZONTAL) {
    // Each row is copied between its edge pixels repeated `reach` times, so every tap reads
    // inside the copy; the row is then written over in place.
    int reach = 0;
    for (int t = 0; t < taps.count; ++t) reach = std::max(reach, std::abs(taps.offset[t]));
    const size_t margin = static_cast<size_t>(reach) * BYTES_PER_PIXEL;
    m_row.resize(2 * margin + groups * GROUP);
    for (int t = 0; t < taps.count; ++t) {
      sources[t] = &m_row[margin + static_cast<ptrdiff_t>(taps.offset[t]) * BYTES_PER_PIXEL];
    }
    for (int y = 0; y < height; ++y) {
      uint8_t* row = pixels + static_cast<size_t>(y) * row_bytes;
      for (size_t i = 0; i < margin; i += BYTES_PER_PIXEL) {
        std::memcpy(&m_row[i], row, BYTES_PER_PIXEL);
        std::memcpy(&m_row[margin + row_bytes + i], row + row_bytes - BYTES_PER_PIXEL,
                    BYTES_PER_PIXEL);
      }
      std::memcpy(&m_row[margin], row, row_bytes);
      sum_taps(m_sums.data(), sources, taps, groups);
      write_row(m_out.data(), m_sums.data(), &m_row[margin], width, groups);
      std::memcpy(row, m_out.data(), row_bytes);
    }
    return;
  }
  // Vertically every row reads rows above and below it: they come from a copy of the
  // picture, with room for the last row's whole last group.
  const size_t bytes = row_bytes * static_cast<size_t>(height);
  m_source.resize(bytes + GROUP);
  std::memcpy(m_source.data(), pixels, bytes);
  for (int y = 0; y < height; ++y) {
    for (int t = 0; t < taps.count; ++t) {
      const int from = std::clamp(y + taps.offset[t], 0, height - 1);
      sources[t] = &m_source[static_cast<size_t>(from) * row_bytes];
    }
    sum_taps(m_sums.data(), sources, taps, groups);
    write_row(m_out.data(), m_sums.data(), &m_source[static_cast<size_t>(y) * row_bytes], width,
              groups);
    std::memcpy(pixels + static_cast<size_t>(y) * row_bytes, m_out.data(), row_bytes);
  }
}
