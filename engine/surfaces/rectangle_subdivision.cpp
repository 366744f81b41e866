/*
 * Tessellates a rectangular patch onto a (t + 1) x (t + 1) grid, with u along each row and v from
 * row to row. TessellateRectangle sets the corners from the controls and hands the whole patch to
 * Subdivide as one Block. Each Subdivide call lays 3 x 3 grid indices over its block and fills the
 * five new points of every attribute through SubdivideAttribute. When normals are wanted it also
 * fills the tangents U and V and their derivative terms. It then recurses into the four quadrants,
 * whose terms QuadrantTerms picks from the 3 x 3 points.
 */
#include "engine/surfaces/rectangle_subdivision.h"

#include <cstddef>
#include <vector>

#include "engine/surfaces/bezier_arithmetic.h"

namespace zel::bezier {

namespace {

// Corner k of a block on the 3 x 3 points of one step, as (u, v) with 0, 1, 2 along each.
constexpr int kCornerU[4] = {0, 0, 2, 2};
constexpr int kCornerV[4] = {0, 2, 0, 2};
// Quadrants in visiting order, by their I0 on the 3 x 3 points.
constexpr int kQuadrantU[4] = {0, 0, 1, 1};
// A quadrant's origin plus kCornerU[k] / 2 and kCornerV[k] / 2 gives its corners on the 3 x 3
// points. For quadrant (1, 0), corner I3 is point (2, 1).
constexpr int kQuadrantV[4] = {0, 1, 0, 1};

struct Block {
  int32_t corners[4];
  RectangleTerms<Vector3f> positions;
  RectangleTerms<ColorRGB> colors;
  RectangleTerms<Vector2f> texture_coordinates;
  RectangleTangentTerms tangents;
};

// One attribute's values and derivatives on the 3 x 3 points of a step.
template <class T>
struct Points {
  T uu[3][3];
  T vv[3][3];
  T uuvv[3][3];
};

// Order matters. The u-edges produce vv at their midpoints and the v-edges produce uu at theirs.
// The centre then takes its value along the middle u-line from (0, 1) and (2, 1), and its vv from
// (1, 0) and (1, 2).
template <class T>
void SubdivideAttribute(T* a, const int32_t (&g)[3][3], const RectangleTerms<T>& terms, float s,
                        Points<T>& p) {
  for (int k = 0; k < 4; ++k) {
    p.uu[kCornerU[k]][kCornerV[k]] = terms.uu[k];
    p.vv[kCornerU[k]][kCornerV[k]] = terms.vv[k];
    p.uuvv[kCornerU[k]][kCornerV[k]] = terms.uuvv[k];
  }
  for (int v = 0; v <= 2; v += 2) {  // the u-edges
    a[g[1][v]] = Cub(a[g[0][v]], a[g[2][v]], p.uu[0][v], p.uu[2][v], s);
    p.uu[1][v] = Lin(p.uu[0][v], p.uu[2][v]);
    // vv is carried along a u-edge by the same cubic rule, with uuvv as its second u-derivative.
    p.vv[1][v] = Cub(p.vv[0][v], p.vv[2][v], p.uuvv[0][v], p.uuvv[2][v], s);
    p.uuvv[1][v] = Lin(p.uuvv[0][v], p.uuvv[2][v]);
  }
  for (int u = 0; u <= 2; u += 2) {  // the v-edges
    a[g[u][1]] = Cub(a[g[u][0]], a[g[u][2]], p.vv[u][0], p.vv[u][2], s);
    p.vv[u][1] = Lin(p.vv[u][0], p.vv[u][2]);
    p.uu[u][1] = Cub(p.uu[u][0], p.uu[u][2], p.uuvv[u][0], p.uuvv[u][2], s);
    p.uuvv[u][1] = Lin(p.uuvv[u][0], p.uuvv[u][2]);
  }
  a[g[1][1]] = Cub(a[g[0][1]], a[g[2][1]], p.uu[0][1], p.uu[2][1], s);
  p.uu[1][1] = Lin(p.uu[0][1], p.uu[2][1]);
  p.vv[1][1] = Lin(p.vv[1][0], p.vv[1][2]);
  p.uuvv[1][1] = Lin(p.uuvv[0][1], p.uuvv[2][1]);
}

template <class T>
RectangleTerms<T> QuadrantTerms(const Points<T>& p, int ou, int ov) {
  RectangleTerms<T> terms;
  for (int k = 0; k < 4; ++k) {
    const int u = ou + kCornerU[k] / 2;
    const int v = ov + kCornerV[k] / 2;
    terms.uu[k] = p.uu[u][v];
    terms.vv[k] = p.vv[u][v];
    terms.uuvv[k] = p.uuvv[u][v];
  }
  return terms;
}

struct Arrays {
  Vector3f* p = nullptr;
  Vector3f* u = nullptr;
  Vector3f* v = nullptr;
  ColorRGB* c = nullptr;
  Vector2f* t = nullptr;
};

void Subdivide(int32_t level, float s, const Block& block, const Arrays& arrays) {
  int32_t g[3][3];
  for (int k = 0; k < 4; ++k) g[kCornerU[k]][kCornerV[k]] = block.corners[k];
  // Indices are row-major, so their midpoints are exact: corners 0, 6, 2 and 8 give 1 and 7 on the
  // u-edges, 3 and 5 on the v-edges, and 4 at the centre.
  for (int v = 0; v <= 2; v += 2) g[1][v] = (g[0][v] + g[2][v]) / 2;
  for (int u = 0; u <= 2; u += 2) g[u][1] = (g[u][0] + g[u][2]) / 2;
  g[1][1] = (g[0][1] + g[2][1]) / 2;

  Points<Vector3f> positions;
  SubdivideAttribute(arrays.p, g, block.positions, s, positions);

  const RectangleTangentTerms& tan = block.tangents;
  Vector3f vuu[3][3];
  Vector3f uvv[3][3];
  // These are indexed by line, 0 to 2. The middle entries are filled only when tangents are
  // computed, and each child takes two neighbouring entries.
  Vector3f uuu[3] = {tan.uuu[0], {}, tan.uuu[1]};
  Vector3f uuuvv[3] = {tan.uuuvv[0], {}, tan.uuuvv[1]};
  Vector3f vvv[3] = {tan.vvv[0], {}, tan.vvv[1]};
  Vector3f uuvvv[3] = {tan.uuvvv[0], {}, tan.uuvvv[1]};
  if (arrays.u) {
    Vector3f* U = arrays.u;
    Vector3f* V = arrays.v;
    for (int k = 0; k < 4; ++k) {
      vuu[kCornerU[k]][kCornerV[k]] = tan.vuu[k];
      uvv[kCornerU[k]][kCornerV[k]] = tan.uvv[k];
    }
    for (int v = 0; v <= 2; v += 2) {
      const int e = v / 2;
      // Along a u-edge, U's second u-derivative is that edge's constant uuu, so Quad suffices. V
      // needs the per-corner vuu instead.
      U[g[1][v]] = Quad(U[g[0][v]], U[g[2][v]], tan.uuu[e], s);
      V[g[1][v]] = Cub(V[g[0][v]], V[g[2][v]], vuu[0][v], vuu[2][v], s);
      uvv[1][v] = Quad(uvv[0][v], uvv[2][v], tan.uuuvv[e], s);
      vuu[1][v] = Lin(vuu[0][v], vuu[2][v]);
    }
    for (int u = 0; u <= 2; u += 2) {
      const int e = u / 2;
      U[g[u][1]] = Cub(U[g[u][0]], U[g[u][2]], uvv[u][0], uvv[u][2], s);
      V[g[u][1]] = Quad(V[g[u][0]], V[g[u][2]], tan.vvv[e], s);
      uvv[u][1] = Lin(uvv[u][0], uvv[u][2]);
      vuu[u][1] = Quad(vuu[u][0], vuu[u][2], tan.uuvvv[e], s);
    }
    // The middle lines' third derivatives are interpolated between the edges before the centre
    // tangents below use them.
    uuu[1] = Cub(tan.uuu[0], tan.uuu[1], tan.uuuvv[0], tan.uuuvv[1], s);
    vvv[1] = Cub(tan.vvv[0], tan.vvv[1], tan.uuvvv[0], tan.uuvvv[1], s);
    uuuvv[1] = Lin(tan.uuuvv[0], tan.uuuvv[1]);
    uuvvv[1] = Lin(tan.uuvvv[0], tan.uuvvv[1]);
    U[g[1][1]] = Quad(U[g[0][1]], U[g[2][1]], uuu[1], s);
    V[g[1][1]] = Quad(V[g[1][0]], V[g[1][2]], vvv[1], s);
    uvv[1][1] = Lin(uvv[1][0], uvv[1][2]);
    vuu[1][1] = Lin(vuu[0][1], vuu[2][1]);
  }
  Points<ColorRGB> colors;
  if (arrays.c) SubdivideAttribute(arrays.c, g, block.colors, s, colors);
  Points<Vector2f> texture_coordinates;
  if (arrays.t) {
    SubdivideAttribute(arrays.t, g, block.texture_coordinates, s, texture_coordinates);
  }

  // At level 0 the new points are grid neighbours of the corners, so recursion ends.
  if (level <= 0) return;
  for (int q = 0; q < 4; ++q) {
    const int ou = kQuadrantU[q];
    const int ov = kQuadrantV[q];
    Block child;
    for (int k = 0; k < 4; ++k) child.corners[k] = g[ou + kCornerU[k] / 2][ov + kCornerV[k] / 2];
    child.positions = QuadrantTerms(positions, ou, ov);
    if (arrays.c) child.colors = QuadrantTerms(colors, ou, ov);
    if (arrays.t) child.texture_coordinates = QuadrantTerms(texture_coordinates, ou, ov);
    if (arrays.u) {
      RectangleTangentTerms& ct = child.tangents;
      // A child's u-edges are lines ov and ov + 1, and its v-edges are lines ou and ou + 1.
      // Quadrant (0, 1), for example, gets uuu[1] and uuu[2].
      for (int e = 0; e < 2; ++e) {
        ct.uuu[e] = uuu[ov + e];
        ct.uuuvv[e] = uuuvv[ov + e];
        ct.vvv[e] = vvv[ou + e];
        ct.uuvvv[e] = uuvvv[ou + e];
      }
      for (int k = 0; k < 4; ++k) {
        ct.vuu[k] = vuu[ou + kCornerU[k] / 2][ov + kCornerV[k] / 2];
        ct.uvv[k] = uvv[ou + kCornerU[k] / 2][ov + kCornerV[k] / 2];
      }
    }
    // s drops by a factor of four, matching the halved spans that the next level works on.
    Subdivide(level - 1, s * 0.25f, child, arrays);
  }
}

}  // namespace

void TessellateRectangle(const RectangleSetup& setup, const int32_t* indices,
                         const PatchOutput& out) {
  const int32_t t = 1 << setup.level;
  const int32_t n = (t + 1) * (t + 1);
  // I1 starts the last row. For level 2, t = 4 and n = 25, and the corners are 0, 20, 4 and 24.
  const int32_t vertices[4] = {0, t * (t + 1), t, t * (t + 1) + t};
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
  if (out.normals) {
    u.resize(static_cast<size_t>(n));
    v.resize(static_cast<size_t>(n));
    for (int k = 0; k < 4; ++k) {
      u[static_cast<size_t>(vertices[k])] = setup.u[k];
      v[static_cast<size_t>(vertices[k])] = setup.v[k];
    }
  }
  // Level 0 leaves only the corners. Subdivide gets level - 1 because its own call writes one
  // level of points.
  if (setup.level > 0) {
    Block block;
    for (int k = 0; k < 4; ++k) block.corners[k] = vertices[k];
    block.positions = setup.positions;
    block.colors = setup.colors;
    block.texture_coordinates = setup.texture_coordinates;
    block.tangents = setup.tangents;
    Arrays arrays;
    arrays.p = out.positions;
    arrays.u = out.normals ? u.data() : nullptr;
    arrays.v = out.normals ? v.data() : nullptr;
    arrays.c = out.colors;
    arrays.t = out.texture_coordinates;
    Subdivide(setup.level - 1, 0.25f, block, arrays);
  }
  // Runs even at level 0, using the corner tangents alone.
  if (out.normals) WriteNormals(u, v, out.normals);
}

}  // namespace zel::bezier
