/*
 * Builds and combines 2D affine transforms kept as three row vectors. Each setter starts again
 * from the identity, so it replaces the whole transform; combining transforms is done through
 * operator*.
 */
#include "runtime/matrix2x3.h"

#include <cmath>

void Matrix2x3C::set_identity() {
  row[0] = Vector2C(1.0f, 0.0f);
  row[1] = Vector2C(0.0f, 1.0f);
  row[2] = Vector2C(0.0f, 0.0f);
}

void Matrix2x3C::set_translation(const Vector2C& t) {
  set_identity();
  row[2] = t;
}

void Matrix2x3C::set_scale(const Vector2C& s) {
  set_identity();
  row[0].x = s.x;
  row[1].y = s.y;
}

void Matrix2x3C::set_rotation(float angle) {
  set_identity();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  row[0] = Vector2C(c, s);
  row[1] = Vector2C(-s, c);
}

// The 2x2 parts are multiplied, and this matrix's translation is carried through b's 2x2 part
// before b's own is added. For example, translate (1,0) times scale (2,1) gives row[2] = (2,0).
Matrix2x3C Matrix2x3C::operator*(const Matrix2x3C& b) const {
  Matrix2x3C p;
  for (int i = 0; i < 3; ++i) {
    p.row[i].x = row[i].x * b.row[0].x + row[i].y * b.row[1].x;
    p.row[i].y = row[i].x * b.row[0].y + row[i].y * b.row[1].y;
  }
  p.row[2].x += b.row[2].x;
  p.row[2].y += b.row[2].y;
  return p;
}

Vector2C Matrix2x3C::transform(const Matrix2x3C& m, const Vector2C& p) {
  return Vector2C(m.row[0].x * p.x + m.row[1].x * p.y + m.row[2].x,
                  m.row[0].y * p.x + m.row[1].y * p.y + m.row[2].y);
}
