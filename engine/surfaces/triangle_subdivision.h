#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/surfaces/patch_output.h"

namespace zel::bezier {

// Edge directions of the triangular grid: s along a row, t along a column, d with s + t fixed.
enum TriangleEdge { EDGE_S = 0, EDGE_T = 1, EDGE_D = 2 };

// Second derivatives of one attribute at a grid vertex, by edge direction.
template <class T>
struct TriangleSeconds {
  T d[3];
};

// What a triangular patch hands to the subdivision. The cubic patch carries its second
// derivatives per corner and corrects the tangents with constant third derivatives; the
// quadratic one gives the same second derivatives at every corner and zero third derivatives,
// for which the cubic midpoint rules reduce exactly to the quadratic ones.
struct TriangleSetup {
  int32_t level = 0;
  // Control points (entries of the patch's indices) at vertex 0, vertex b and the last vertex.
  int32_t corner_points[3] = {};
  // du and dv at the three corners.
  Vector3f du[3];
  Vector3f dv[3];
  TriangleSeconds<Vector3f> positions[3];
  TriangleSeconds<ColorRGB> colors[3];
  TriangleSeconds<Vector2f> texture_coordinates[3];
  Vector3f third_du[3];
  Vector3f third_dv[3];
};

// Writes the (b + 1)(b + 2) / 2 vertices of the level into `out` (b = 2^level): corners from
// the controls, every other vertex by midpoint subdivision, normals from du x dv when the
// target has normals.
void TessellateTriangle(const TriangleSetup& setup, const int32_t* indices, const PatchOutput& out);

}  // namespace zel::bezier
