/*
 * Tessellates a cylinder patch onto cc + 1 rows of t + 1 vertices, stored row by row, with curve A
 * on row 0 and curve B on row cc. TessellateCylinder copies the four corners from the controls.
 * SubdivideU then halves both curves together, writing each pair of midpoints in the two end rows
 * and passing the second derivatives found there down to the next level. SubdivideV fills the rows
 * between the end rows by repeated halving. Tangents U and V live in scratch arrays only when the
 * target has normals, and the normals are built from them last.
 */
#include "engine/surfaces/cylinder_subdivision.h"

#include <cstddef>
#include <vector>

#include "engine/surfaces/bezier_arithmetic.h"

namespace zel::bezier {

namespace {

// One step of SubdivideU: the same u span on both curves, with the derivative terms at its ends.
// The colour and coordinate terms stay value-initialised when the target lacks those attributes.
struct Block {
  int32_t corners[4];
  CylinderTerms<Vector3f> positions;
  CylinderTerms<ColorRGB> colors;
  CylinderTerms<Vector2f> texture_coordinates;
};

struct Arrays {
  Vector3f* p = nullptr;
  Vector3f* u = nullptr;
  Vector3f* v = nullptr;
  ColorRGB* c = nullptr;
  Vector2f* t = nullptr;
  // Both curves' third u-derivatives are constant along each curve, so the same pair serves every
  // level.
  const Vector3f* uuu = nullptr;
};

// Writes the midpoints of both curve pieces and gives the second derivatives there; the
// halves of the block take (I0, I1, m02, m13) and (m02, m13, I2, I3).
template <class T>
void CurveMidpoints(T* a, const int32_t (&i)[4], int32_t m02, int32_t m13,
                    const CylinderTerms<T>& terms, float s, T& g02, T& g13) {
  g02 = Lin(terms.uu[0], terms.uu[2]);
  g13 = Lin(terms.uu[1], terms.uu[3]);
  a[m02] = Cub(a[i[0]], a[i[2]], terms.uu[0], terms.uu[2], s);
  a[m13] = Cub(a[i[1]], a[i[3]], terms.uu[1], terms.uu[3], s);
}

template <class T>
void HalfTerms(const CylinderTerms<T>& terms, const T& g02, const T& g13, CylinderTerms<T>& low,
               CylinderTerms<T>& high) {
  low.uu[0] = terms.uu[0];
  low.uu[1] = terms.uu[1];
  low.uu[2] = g02;
  low.uu[3] = g13;
  high.uu[0] = g02;
  high.uu[1] = g13;
  high.uu[2] = terms.uu[2];
  high.uu[3] = terms.uu[3];
}

// s is the weight for the current span and drops by a factor of four each time the span halves.
// The index midpoints are exact: with level 1 and cylinder_level 1 the corners are 0, 6, 2 and 8,
// so the midpoints are 1 and 7.
void SubdivideU(int32_t level, float s, const Block& block, const Arrays& arrays) {
  const int32_t(&i)[4] = block.corners;
  const int32_t m02 = (i[0] + i[2]) / 2;
  const int32_t m13 = (i[1] + i[3]) / 2;
  Vector3f pos02, pos13;
  CurveMidpoints(arrays.p, i, m02, m13, block.positions, s, pos02, pos13);
  if (arrays.u) {
    arrays.u[m02] = Quad(arrays.u[i[0]], arrays.u[i[2]], arrays.uuu[0], s);
    arrays.u[m13] = Quad(arrays.u[i[1]], arrays.u[i[3]], arrays.uuu[1], s);
    // V runs across the rows, from curve A's point to curve B's at the same u, so both positions
    // must already be written. The one vector serves both ends.
    arrays.v[m02] = Sub(arrays.p[m13], arrays.p[m02]);
    arrays.v[m13] = arrays.v[m02];
  }
  ColorRGB col02, col13;
  if (arrays.c) CurveMidpoints(arrays.c, i, m02, m13, block.colors, s, col02, col13);
  Vector2f tex02, tex13;
  if (arrays.t) {
    CurveMidpoints(arrays.t, i, m02, m13, block.texture_coordinates, s, tex02, tex13);
  }
  // At level 0 the midpoints are neighbours of the corners, so recursion stops. Otherwise each
  // half carries the midpoint terms into its own call.
  if (level <= 0) return;
  Block low{{i[0], i[1], m02, m13}, {}, {}, {}};
  Block high{{m02, m13, i[2], i[3]}, {}, {}, {}};
  HalfTerms(block.positions, pos02, pos13, low.positions, high.positions);
  if (arrays.c) HalfTerms(block.colors, col02, col13, low.colors, high.colors);
  if (arrays.t) {
    HalfTerms(block.texture_coordinates, tex02, tex13, low.texture_coordinates,
              high.texture_coordinates);
  }
  SubdivideU(level - 1, s * 0.25f, low, arrays);
  SubdivideU(level - 1, s * 0.25f, high, arrays);
}

// Fills the row halfway between the rows that start at vertices `first` and `last`: every
// quantity is linear across the curves, and V is the same down each column.
void SubdivideV(int32_t level, const Arrays& arrays, int32_t first, int32_t last,
                int32_t last_column) {
  // Rows start at multiples of t + 1, and the number of rows between first and last is a power of
  // two. So half starts a row: with first 0, last 6 and t = 2, it is 3, row 1.
  const int32_t half = (first + last) / 2;
  for (int32_t j = 0; j <= last_column; ++j) {
    arrays.p[half + j] = Lin(arrays.p[first + j], arrays.p[last + j]);
    if (arrays.u) {
      arrays.u[half + j] = Lin(arrays.u[first + j], arrays.u[last + j]);
      arrays.v[half + j] = arrays.v[first + j];
    }
    if (arrays.c) arrays.c[half + j] = Lin(arrays.c[first + j], arrays.c[last + j]);
    if (arrays.t) arrays.t[half + j] = Lin(arrays.t[first + j], arrays.t[last + j]);
  }
  if (level <= 0) return;
  SubdivideV(level - 1, arrays, first, half, last_column);
  SubdivideV(level - 1, arrays, half, last, last_column);
}

}  // namespace

void TessellateCylinder(const CylinderSetup& setup, const int32_t* indices,
                        const PatchOutput& out) {
  // r is where curve B's row starts. n counts all the vertices and sizes the scratch tangents.
  const int32_t t = 1 << setup.level;
  const int32_t cc = 1 << setup.cylinder_level;
  const int32_t r = cc * (t + 1);
  const int32_t n = (cc + 1) * (t + 1);
  const int32_t vertices[4] = {0, r, t, r + t};
  for (int k = 0; k < 4; ++k) {
    const int32_t control = indices[setup.corner_points[k]];
    out.positions[vertices[k]] = out.control_positions[control];
    if (out.colors) out.colors[vertices[k]] = out.control_colors[control];
    if (out.texture_coordinates) {
      out.texture_coordinates[vertices[k]] = out.control_texture_coordinates[control];
    }
  }
  std::vector<Vector3f> u;
  std::vector<Vector3f> v;
  // Scratch U and V exist only for normals. arrays.u and arrays.v are set or left null together,
  // because the subdivision tests only arrays.u before writing both.
  if (out.normals) {
    u.resize(static_cast<size_t>(n));
    v.resize(static_cast<size_t>(n));
    for (int k = 0; k < 4; ++k) {
      u[static_cast<size_t>(vertices[k])] = setup.u[k];
      v[static_cast<size_t>(vertices[k])] = setup.v[k];
    }
  }
  Arrays arrays;
  arrays.p = out.positions;
  arrays.u = out.normals ? u.data() : nullptr;
  arrays.v = out.normals ? v.data() : nullptr;
  arrays.c = out.colors;
  arrays.t = out.texture_coordinates;
  arrays.uuu = setup.uuu;
  // At level 0 each curve is just its two corners. SubdivideU gets level - 1 because its own call
  // already writes one level of midpoints.
  if (setup.level > 0) {
    Block block{{vertices[0], vertices[1], vertices[2], vertices[3]}, setup.positions,
                setup.colors, setup.texture_coordinates};
    SubdivideU(setup.level - 1, 0.25f, block, arrays);
  }
  // This must follow SubdivideU, because it interpolates the finished end rows, U and V included.
  if (setup.cylinder_level > 0) SubdivideV(setup.cylinder_level - 1, arrays, 0, r, t);
  if (out.normals) WriteNormals(u, v, out.normals);
}

}  // namespace zel::bezier
