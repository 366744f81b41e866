#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/surfaces/patch_output.h"

namespace zel::bezier {

// Corners of a subdivision block: I0 lower u and v, I1 lower u and upper v, I2 upper u and
// lower v, I3 upper u and v. A block's first u-edge is I0-I2, its second I1-I3; its first
// v-edge I0-I1, its second I2-I3.

// Derivatives of one attribute at the four corners of a block.
template <class T>
struct RectangleTerms {
  T uu[4];
  T vv[4];
  T uuvv[4];
};

// Derivatives of the tangent fields: third derivatives per edge (index 0 the first edge, 1 the
// second) and second derivatives of the tangents per corner.
struct RectangleTangentTerms {
  Vector3f uuu[2];
  Vector3f vvv[2];
  Vector3f uuuvv[2];
  Vector3f uuvvv[2];
  Vector3f vuu[4];
  Vector3f uvv[4];
};

// What a rectangular patch hands to the subdivision. The bicubic carries its terms per corner;
// the biquadratic gives each edge's constant term at both ends of the edge, one mixed term at
// every corner and zero third derivatives, for which the cubic midpoint rules reduce exactly to
// the quadratic ones.
struct RectangleSetup {
  int32_t level = 0;
  // Control points (entries of the patch's indices) at I0, I1, I2 and I3 of the whole patch.
  int32_t corner_points[4] = {};
  Vector3f u[4];
  Vector3f v[4];
  RectangleTerms<Vector3f> positions;
  RectangleTerms<ColorRGB> colors;
  RectangleTerms<Vector2f> texture_coordinates;
  RectangleTangentTerms tangents;
};

// Writes the (t + 1)^2 vertices of the level into `out` (t = 2^level): corners from the
// controls, every other vertex by midpoint subdivision, normals from U x V when the target has
// normals.
void TessellateRectangle(const RectangleSetup& setup, const int32_t* indices,
                         const PatchOutput& out);

}  // namespace zel::bezier
