#pragma once

#include <cstdint>
#include <vector>

class BlurKernel;

// The blur's arithmetic on pixels in memory: each round of the kernel (the fine round of
// whole-pixel offsets, then the coarse round of fractional ones, each an equal-weight average,
// a fractional offset weighing its two neighbouring pixels linearly) along each axis asked
// for, as a texture drawn back over itself with those offsets would average them. Pixels past
// the picture's edges repeat its edge pixels. Weights are kept in 1/256ths that add up to
// one, so an area of one colour keeps that colour exactly. Works in place on 4-byte pixels
// whose fourth byte (alpha) is kept as it is.
//
// The buffers it needs are kept for the next picture, so a picture of the same size or
// smaller allocates nothing.
class PixelBlur {
 public:
  static constexpr int HORIZONTAL = 1;
  static constexpr int VERTICAL = 2;

  // One round as weights on whole-pixel offsets, the weights adding up to 256.
  struct Taps {
    static constexpr int MAX_TAPS = 72;
    int count = 0;
    int offset[MAX_TAPS] = {};
    uint16_t weight[MAX_TAPS] = {};
  };
  // The fine and the coarse round of the kernel (no taps for a round it lacks).
  static Taps fine_taps(const BlurKernel& kernel);
  static Taps coarse_taps(const BlurKernel& kernel);

  // Blurs the rows (width pixels of 4 bytes each, rows one after the other) along the axes
  // (HORIZONTAL, VERTICAL or both; horizontally first).
  void blur(uint8_t* pixels, int width, int height, int axes, const BlurKernel& kernel);

 private:
  void run_round(uint8_t* pixels, int width, int height, int axis, const Taps& taps);

  std::vector<uint8_t> m_source;  // the picture before the round
  std::vector<uint8_t> m_row;     // one row with its edge pixels repeated past both ends
  std::vector<uint16_t> m_sums;   // one row's weighted sums
  std::vector<uint8_t> m_out;     // one row's result
};
