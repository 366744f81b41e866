#pragma once

namespace zel {

class Matrix4f;

// An affine matrix taken apart as T * F * R(Q) * R(U) * K * transpose(R(U)). The two quaternions
// are stored X, Y, Z, W (the published layout), unlike Quaternion.
class AffineDecomposition {
 public:
  float T[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // translation tx, ty, tz, 0
  float Q[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // essential rotation x, y, z, w
  float U[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // stretch rotation x, y, z, w
  float K[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // the three stretch factors and 1
  float F = 1.0f;                         // sign of the determinant, +1 or -1
};

// Shoemake's polar decomposition of the upper 3x3 block of `matrix` (its bottom row is ignored).
AffineDecomposition DecomposeAffine(const Matrix4f& matrix);

}  // namespace zel
