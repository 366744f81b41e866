#pragma once

#include <cstddef>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/spatial.h"

class FillRunC;

namespace zel {

// The line-strip drawing the curve effects share: strips in the target's model coordinates
// that fade from opaque at their first point.

// Pushes the enable and line state, takes the diffuse colour of the target's material into
// `colour` when it has one (the colour keeps its last value otherwise), and sets colour
// material and the line width.
void BeginFadingStrips(const Spatial& target, ColorRGB& colour, float line_width);
// Pops what BeginFadingStrips pushed.
void EndFadingStrips();

// Alpha of point i of n: 1 less i steps of 1 / n, in float as the strip counts it down.
std::vector<float> FadingAlphas(int n);

// How many of the strip's segments, from its first, the run holds: each weighed by its length
// on screen at the line width in effect.
size_t FittingSegments(const std::vector<Vector3f>& points, FillRunC& run);

// One strip through the points in the colour, alphas from FadingAlphas; nothing for fewer than
// two points. Only its first `most_segments` segments when it has more.
void DrawFadingStrip(const std::vector<Vector3f>& points, const ColorRGB& colour,
                     size_t most_segments = static_cast<size_t>(-1));

}  // namespace zel
