#pragma once

// Scenes of a few stored kilobytes in which every effect keeps to its own cap but the caps
// multiply through nested effect nodes or add up through lists: the kinds that the frame's and
// the document's effect budget exist for, and one effect alone at its cap, which the frame
// draws whole. Each is the square scene of the scene player's tests
// (camera "Cam" in slot 0, the square in slot 1) with the effects added.

#include <vector>

#include "tests/scene_plugin/scene_kind.h"

namespace budget_scenes {

using scene_kinds::Kind;

// The kinds, in a fixed order:
// - "budget_nested_gloss_stream": 8 gloss nodes each glossing the next, the last the square
//   carrying a stream at its flare cap;
// - "budget_gloss_chains_displacement": four such chains, each over a mesh with a texture
//   displacement at its cell cap;
// - "budget_displacement": one texture displacement at its cell cap on the square;
// - "budget_listed_displacements": 8 such displacements on the square;
// - "budget_streams": 30 streams at the flare cap on the square;
// - "budget_ik_listed": an IK controller at its pass cap listing one joint and one goal 1,000
//   times each;
// - "budget_metaballs": 16 metaball effects at 128^3 cells, four balls each;
// - "budget_thin_metaballs": 8 metaball effects of 2^21 x 1 x 1 cells;
// - "budget_curve_field": a curve field of 64 curves at its 2^22-sample cap;
// - "budget_full_metaballs": one metaball effect at 128^3 cells with all eight balls;
// - "budget_view_filling_stream": a stream at its flare cap whose flares each cover the view;
// - "budget_fragment_program_1000" and "..._3000": the square filling the view, drawn by 300
//   model effects under a fragment program of 1,000 or 3,000 chained multiply-adds.
const std::vector<Kind>& kinds();

}  // namespace budget_scenes
