#include "engine/foundation/curve.h"

namespace zel {

void Curve::SamplePositions(float t0, float t1, int count, Vector3f* out) const {
  if (count <= 0 || out == nullptr) return;
  if (count == 1) {
    // The step (t1 - t0) / 0 would make the one sample NaN.
    out[0] = GetPosition(t0);
    return;
  }
  const float step = (t1 - t0) / static_cast<float>(count - 1);
  for (int i = 0; i < count; ++i) out[i] = GetPosition(t0 + static_cast<float>(i) * step);
}

}  // namespace zel
