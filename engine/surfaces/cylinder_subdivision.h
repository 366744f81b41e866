#pragma once

#include <cstdint>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"
#include "engine/surfaces/patch_output.h"

namespace zel::bezier {

// Corners of a block along the curves: I0 and I2 the ends of its piece of curve A, I1 and I3
// those of curve B.

// Second u-derivatives of one attribute at the four corners of a block.
template <class T>
struct CylinderTerms {
  T uu[4];
};

// What a cylinder patch hands to the subdivision. The cubic carries its second derivatives per
// corner and corrects U with the constant third derivatives of both curves; the quadratic
// gives each curve's constant second derivative at both its ends and zero third derivatives,
// for which the cubic midpoint rules reduce exactly to the quadratic ones.
struct CylinderSetup {
  int32_t level = 0;
  int32_t cylinder_level = 0;
  // Control points (entries of the patch's indices) at I0, I1, I2 and I3 of the whole patch.
  int32_t corner_points[4] = {};
  Vector3f u[4];
  Vector3f v[4];
  CylinderTerms<Vector3f> positions;
  CylinderTerms<ColorRGB> colors;
  CylinderTerms<Vector2f> texture_coordinates;
  // Third u-derivative of curve A and of curve B.
  Vector3f uuu[2];
};

// Writes the (cc + 1)(t + 1) vertices into `out` (t = 2^level, cc = 2^cylinder_level): the
// corners from the controls, both curves by midpoint subdivision, the rows between them by
// halving, and normals from U x V when the target has normals.
void TessellateCylinder(const CylinderSetup& setup, const int32_t* indices,
                        const PatchOutput& out);

}  // namespace zel::bezier
