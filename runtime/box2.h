#pragma once

#include "runtime/vector2.h"

// A 2D box of the layout. Not kept normalised: min may exceed max on an axis until
// normalize() is called.
class Box2C {
 public:
  Box2C() = default;
  Box2C(const Vector2C& min_corner, const Vector2C& max_corner)
      : min(min_corner), max(max_corner) {}
  Box2C(const Box2C& other) = default;
  Box2C& operator=(const Box2C& other) = default;
  virtual ~Box2C() = default;

  // A copy with the two coordinates of each axis swapped where min exceeds max.
  Box2C normalize() const;
  // This box, normalised, clipped to clip (taken as it is). On an axis without overlap
  // the result collapses to a zero-width band on clip's nearer edge, so it stays usable
  // as a scissor rectangle.
  Box2C intersect(const Box2C& clip) const;

  Vector2C min;
  Vector2C max;
};
