#pragma once

#include "engine/foundation/vector3f.h"

namespace zel {

class Box3;

// A view volume: the truncated pyramid with near corners E + n*D +- l*L +- u*U and far corners
// E + (f/n) * (n*D +- l*L +- u*U). Whoever changes LeftBound, UpBound, Near or Far calls Update.
class Frustum {
 public:
  Frustum() = default;

  // Recomputes Ratio, LeftTerm and UpTerm from the bounds and distances.
  void Update();

  Vector3f Origin{0.0f, 0.0f, 0.0f};     // the eye point E
  Vector3f Left{1.0f, 0.0f, 0.0f};       // L, the horizontal axis
  Vector3f Up{0.0f, 1.0f, 0.0f};         // U
  Vector3f Direction{0.0f, 0.0f, 1.0f};  // D, the view direction
  float LeftBound = 1.0f;                // l, half-width of the near rectangle
  float UpBound = 1.0f;                  // u, half-height of the near rectangle
  float Near = 1.0f;                     // n > 0
  float Far = 2.0f;                      // f > n
  float Ratio = 2.0f;                    // f / n
  float LeftTerm = -4.0f;                // -2 * l * f
  float UpTerm = -4.0f;                  // -2 * u * f
};

// False exactly when a separating axis (among the frustum's face normals, the box axes and their
// edge cross products) parts the two; touching does not separate.
bool TestFrustumBox(const Frustum& frustum, const Box3& box);

}  // namespace zel
