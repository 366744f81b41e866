#pragma once

// Scenes of few primitives each filling much of the view, the kinds a budget that weighed every
// primitive alike let through: lines, points and faces weigh what they fill. Each is the square
// scene of the scene player's tests (camera "Cam" in slot 0, the square in slot 1, drawing
// nothing) with a mesh carrying the effects in slot 2; what they fill is worked out for the
// scene player's 160 x 120 layer.

#include <vector>

#include "tests/scene_plugin/scene_kind.h"

namespace fill_scenes {

using scene_kinds::Kind;

// The kinds, in a fixed order:
// - "fill_curve_field_wide": a curve field of 262,144 curves of 3 segments at line width 255,
//   each curve from 1,000 units left of the view to its middle, a point there and on to 1,000
//   units right: segments of 80 px, 1 px and 80 px;
// - "fill_curve_field_thin": the same at line width 1;
// - "fill_grid_points": a metaball grid of 128 x 128 x 62 cells (1,048,383 points) inside the
//   view, its points drawn and no ball active: drawn after a Render State layer setting points
//   of 255 px, each fills 65,025 px;
// - "fill_displacements": 204 texture displacements of 1 x 128 boxes of 40 x 40 x 40 units,
//   turned so that the boxes stand one behind the other, each showing the orthographic camera
//   a front and a back face that cover the view and three faces outside it;
// - "fill_metaballs": 300 metaball effects of 1 x 1 x 128 cells, eight balls on the axis
//   toward the orthographic camera: each effect's surface crosses the view 16 times, each time
//   as two triangles covering 3/8 and 5/8 of it;
// - "fill_shared_triangles": 50 meshes, each with its own model effect, sharing one index
//   container of 2,000 triangles that each cover the view;
// - "fill_scaled_specks_10" and "..._70": 10 or 70 meshes, each with its own model effect,
//   sharing one index container of 2,000 specks of 0.005 units that a nine-line vertex program
//   scales by 10,000 to cover the view;
// - "fill_scaled_specks_effects": one mesh of 70 such specks drawn by 2,000 model effects.
const std::vector<Kind>& kinds();

}  // namespace fill_scenes
