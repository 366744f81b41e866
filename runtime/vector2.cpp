/*
 * Maps a vector in place through a 2D affine matrix.
 */
#include "runtime/vector2.h"

#include "runtime/matrix2x3.h"

Vector2C& Vector2C::operator*=(const Matrix2x3C& m) {
  *this = Matrix2x3C::transform(m, *this);
  return *this;
}
