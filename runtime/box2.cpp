/*
 * Implements the box operations: normalize swaps reversed coordinates, and intersect normalises
 * first, then collapses or clamps each axis against clip.
 */
#include "runtime/box2.h"

#include <algorithm>
#include <utility>

Box2C Box2C::normalize() const {
  Box2C r(*this);
  if (r.min.x > r.max.x) std::swap(r.min.x, r.max.x);
  if (r.min.y > r.max.y) std::swap(r.min.y, r.max.y);
  return r;
}

Box2C Box2C::intersect(const Box2C& clip) const {
  Box2C r = normalize();
  // Example: x 10..20 against clip 30..40 collapses to 30..30 here, and the max and min clamps
  // below keep it at 30..30.
  if (r.max.x < clip.min.x) r.min.x = r.max.x = clip.min.x;
  if (r.max.y < clip.min.y) r.min.y = r.max.y = clip.min.y;
  if (r.min.x > clip.max.x) r.min.x = r.max.x = clip.max.x;
  if (r.min.y > clip.max.y) r.min.y = r.max.y = clip.max.y;
  r.min.x = std::max(r.min.x, clip.min.x);
  r.min.y = std::max(r.min.y, clip.min.y);
  r.max.x = std::min(r.max.x, clip.max.x);
  r.max.y = std::min(r.max.y, clip.max.y);
  return r;
}
