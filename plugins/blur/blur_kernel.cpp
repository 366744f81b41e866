#include "plugins/blur/blur_kernel.h"

#include <cmath>

namespace {

// The largest radius the effect offers; the sample tables are sized for it.
constexpr float MAX_RADIUS = 32.0f;

}  // namespace

BlurKernel::BlurKernel(float radius) {
  if (!(radius > 0.0f)) return;
  if (radius > MAX_RADIUS) radius = MAX_RADIUS;

  // Fine round: an odd number of whole-pixel offsets near the square root of the blur's
  // width, which keeps the two rounds about equally long; never wider than the radius.
  const int widest = 2 * static_cast<int>(std::floor(radius)) + 1;
  int fine = static_cast<int>(std::ceil(std::sqrt(2.0f * radius + 1.0f)));
  if (fine % 2 == 0) ++fine;
  if (fine > widest) fine = widest;
  m_fine_count = fine;
  const int half = (fine - 1) / 2;
  for (int i = 0; i < fine; ++i) m_fine[i] = static_cast<float>(i - half);

  // Coarse round: spreads the fine box over the rest of the radius in steps no longer than
  // the box itself; fractional offsets are filtered linearly between two pixels.
  const float reach = radius - static_cast<float>(half);
  if (reach <= 0.0f) return;
  int coarse = static_cast<int>(std::ceil(2.0f * reach / static_cast<float>(fine))) + 1;
  if (coarse > MAX_SAMPLES) coarse = MAX_SAMPLES;
  const float step = 2.0f * reach / static_cast<float>(coarse - 1);
  m_coarse_count = coarse;
  for (int i = 0; i < coarse; ++i) m_coarse[i] = -reach + step * static_cast<float>(i);
}
