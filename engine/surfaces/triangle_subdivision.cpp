#include "engine/surfaces/triangle_subdivision.h"

#include <cstddef>
#include <vector>

#include "engine/surfaces/bezier_arithmetic.h"

namespace zel::bezier {

namespace {

// One grid vertex of a subdivision triangle with the second derivatives carried to it.
struct Corner {
  int32_t column = 0;
  int32_t row = 0;
  TriangleSeconds<Vector3f> positions;
  TriangleSeconds<ColorRGB> colors;
  TriangleSeconds<Vector2f> texture_coordinates;
};

struct Context {
  int32_t b = 0;
  const PatchOutput* out = nullptr;
  Vector3f* du = nullptr;
  Vector3f* dv = nullptr;
  const TriangleSetup* setup = nullptr;

  // Vertex (row i, column j) is r_i + j with r_i = i (2b + 3 - i) / 2.
  int32_t Vertex(const Corner& c) const { return c.row * (2 * b + 3 - c.row) / 2 + c.column; }
};

template <class T>
void Midpoint(T* values, int32_t vp, int32_t vq, int32_t vm, const TriangleSeconds<T>& p,
              const TriangleSeconds<T>& q, int edge, float g, TriangleSeconds<T>& m) {
  values[vm] = Cub(values[vp], values[vq], p.d[edge], q.d[edge], g);
  for (int k = 0; k < 3; ++k) m.d[k] = Lin(p.d[k], q.d[k]);
}

// The edges of both shapes in processing order: (corner, corner, direction). Upright (a, b, c)
// has ab along s, ac along t and bc along d; inverted (A, B, C) has BC along s, AB along t and
// AC along d.
constexpr int kEdges[2][3][3] = {{{0, 1, EDGE_S}, {0, 2, EDGE_T}, {1, 2, EDGE_D}},
                                 {{1, 2, EDGE_S}, {0, 1, EDGE_T}, {0, 2, EDGE_D}}};

// The four children of each shape as slots (0 to 2 the corners, 3 to 5 the edge midpoints in
// processing order) and whether each child is upright.
constexpr int kChildren[2][4][3] = {{{0, 3, 4}, {3, 1, 5}, {4, 5, 2}, {3, 5, 4}},
                                    {{5, 3, 2}, {4, 1, 3}, {0, 4, 5}, {5, 4, 3}}};
constexpr bool kChildUpright[2][4] = {{true, true, true, false}, {false, false, false, true}};

void Step(const Context& context, const Corner (&corners)[3], bool upright, float g,
          int32_t depth) {
  const int shape = upright ? 0 : 1;
  const PatchOutput& out = *context.out;
  Corner points[6] = {corners[0], corners[1], corners[2]};
  for (int e = 0; e < 3; ++e) {
    const Corner& p = corners[kEdges[shape][e][0]];
    const Corner& q = corners[kEdges[shape][e][1]];
    const int edge = kEdges[shape][e][2];
    Corner& m = points[3 + e];
    m.column = (p.column + q.column) / 2;
    m.row = (p.row + q.row) / 2;
    const int32_t vp = context.Vertex(p);
    const int32_t vq = context.Vertex(q);
    const int32_t vm = context.Vertex(m);
    Midpoint(out.positions, vp, vq, vm, p.positions, q.positions, edge, g, m.positions);
    if (out.colors) Midpoint(out.colors, vp, vq, vm, p.colors, q.colors, edge, g, m.colors);
    if (out.texture_coordinates) {
      Midpoint(out.texture_coordinates, vp, vq, vm, p.texture_coordinates,
               q.texture_coordinates, edge, g, m.texture_coordinates);
    }
    if (context.du) {
      context.du[vm] = Quad(context.du[vp], context.du[vq], context.setup->third_du[edge], g);
      context.dv[vm] = Quad(context.dv[vp], context.dv[vq], context.setup->third_dv[edge], g);
    }
  }
  if (depth < 1) return;
  for (int child = 0; child < 4; ++child) {
    const int* slots = kChildren[shape][child];
    const Corner next[3] = {points[slots[0]], points[slots[1]], points[slots[2]]};
    Step(context, next, kChildUpright[shape][child], g * 0.25f, depth - 1);
  }
}

}  // namespace

void TessellateTriangle(const TriangleSetup& setup, const int32_t* indices, const PatchOutput& out) {
  const int32_t b = 1 << setup.level;
  const int32_t n = (b + 1) * (b + 2) / 2;
  const int32_t vertices[3] = {0, b, n - 1};
  for (int k = 0; k < 3; ++k) {
    const int32_t control = indices[setup.corner_points[k]];
    out.positions[vertices[k]] = out.control_positions[control];
    if (out.colors) out.colors[vertices[k]] = out.control_colors[control];
    if (out.texture_coordinates) {
      out.texture_coordinates[vertices[k]] = out.control_texture_coordinates[control];
    }
  }
  std::vector<Vector3f> du;
  std::vector<Vector3f> dv;
  if (out.normals) {
    du.resize(static_cast<size_t>(n));
    dv.resize(static_cast<size_t>(n));
    for (int k = 0; k < 3; ++k) {
      du[static_cast<size_t>(vertices[k])] = setup.du[k];
      dv[static_cast<size_t>(vertices[k])] = setup.dv[k];
    }
  }
  if (setup.level > 0) {
    Context context;
    context.b = b;
    context.out = &out;
    context.du = out.normals ? du.data() : nullptr;
    context.dv = out.normals ? dv.data() : nullptr;
    context.setup = &setup;
    Corner corners[3];
    corners[1].column = b;
    corners[2].row = b;
    for (int k = 0; k < 3; ++k) {
      corners[k].positions = setup.positions[k];
      corners[k].colors = setup.colors[k];
      corners[k].texture_coordinates = setup.texture_coordinates[k];
    }
    Step(context, corners, true, 0.25f, setup.level - 1);
  }
  if (out.normals) WriteNormals(du, dv, out.normals);
}

}  // namespace zel::bezier
