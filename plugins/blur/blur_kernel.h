#pragma once

// The sample offsets (in pixels) of a box blur of a given radius along one axis, split into
// two rounds so that a large radius needs few passes: a fine round of whole-pixel offsets
// (a box a few pixels wide) and a coarse round whose offsets step at most that box's width,
// so the two together cover every pixel within the radius with no gaps. Each round is an
// equal-weight average of its samples.
class BlurKernel {
 public:
  static constexpr int MAX_SAMPLES = 16;

  // A radius of 0 or less (or not a number) gives no samples at all: nothing to blur.
  explicit BlurKernel(float radius);

  bool is_empty() const { return m_fine_count == 0; }
  int get_fine_count() const { return m_fine_count; }
  float get_fine_offset(int i) const { return m_fine[i]; }
  // 0 when the fine round alone reaches the radius.
  int get_coarse_count() const { return m_coarse_count; }
  float get_coarse_offset(int i) const { return m_coarse[i]; }

 private:
  int m_fine_count = 0;
  float m_fine[MAX_SAMPLES] = {};
  int m_coarse_count = 0;
  float m_coarse[MAX_SAMPLES] = {};
};
