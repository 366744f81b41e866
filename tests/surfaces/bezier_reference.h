#pragma once

// Direct Bernstein evaluation of the three patch families, control nets to tessellate, and a
// target mesh sized for one patch, for checking the subdivision against the surface itself.

#include <cstdint>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/tri_mesh.h"

namespace surfaces_test {

struct SurfacePoint {
  zel::Vector3f position;
  // Unit normal of the exact surface (its two partial derivatives crossed).
  zel::Vector3f normal;
};

// Triangle of degree n, control points in rows of growing t, each of growing s.
SurfacePoint EvaluateTriangle(int n, const std::vector<zel::Vector3f>& points, double s, double t);
// Rectangle of degree n, point (n + 1) r + c at column c along u and row r along v.
SurfacePoint EvaluateRectangle(int n, const std::vector<zel::Vector3f>& points, double u,
                               double v);
// Ruled surface between curve A (points 0 to n) and curve B (n + 1 to 2n + 1).
SurfacePoint EvaluateCylinder(int n, const std::vector<zel::Vector3f>& points, double u, double v);
// The scalar Bernstein blend of a triangle, rectangle or cylinder at the parameters, for
// colours and texture coordinates (one component of each control value).
double BlendTriangle(int n, const std::vector<double>& values, double s, double t);
double BlendRectangle(int n, const std::vector<double>& values, double u, double v);
double BlendCylinder(int n, const std::vector<double>& values, double u, double v);

// A curved, non-degenerate net of `count` points laid out as `columns` per row.
std::vector<zel::Vector3f> CurvedNet(int count, int columns);

// A triangle-list target with positions for `vertices` vertices and 3 x `triangles` indices,
// with normals, colours and unit-0 texture coordinates as asked.
zel::Pointer<zel::TriMesh> MakeTarget(int32_t vertices, int32_t triangles, bool normals,
                                      bool colors, bool texture);

}  // namespace surfaces_test
