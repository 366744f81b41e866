#pragma once

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector2f.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// Where one patch tessellation writes and reads: the target's arrays from the patch's first
// vertex on (null for an attribute the target lacks or the controls do not give) and the
// control arrays, all checked against the patch's counts and indices beforehand.
struct PatchOutput {
  Vector3f* positions = nullptr;
  Vector3f* normals = nullptr;
  ColorRGB* colors = nullptr;
  Vector2f* texture_coordinates = nullptr;
  const Vector3f* control_positions = nullptr;
  const ColorRGB* control_colors = nullptr;
  const Vector2f* control_texture_coordinates = nullptr;
};

}  // namespace zel
