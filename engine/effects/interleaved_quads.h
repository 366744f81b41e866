#pragma once

#include <cstddef>
#include <vector>

class FillRunC;

namespace zel {

// One vertex of the GL_T2F_N3F_V3F layout: texture coordinate, normal, position.
struct InterleavedVertex {
  float U = 0.0f;
  float V = 0.0f;
  float NX = 0.0f;
  float NY = 0.0f;
  float NZ = 0.0f;
  float X = 0.0f;
  float Y = 0.0f;
  float Z = 0.0f;
};
static_assert(sizeof(InterleavedVertex) == 32, "the interleaved layout has no padding");

// How many of the quads, from the first, the run holds: each weighed as a blended quad.
size_t FittingQuads(const std::vector<InterleavedVertex>& vertices, FillRunC& run);
// The quads that fit in the frame's primitives, weighed in the current view, drawn.
void DrawFittingQuads(const std::vector<InterleavedVertex>& vertices);

// Draws the vertices as quads from one interleaved array. The client arrays the renderer set up
// for the mesh are restored afterwards, so the effects later in the chain still draw the mesh.
// Only the first `quads` quads when fewer.
void DrawInterleavedQuads(const std::vector<InterleavedVertex>& vertices,
                          size_t quads = static_cast<size_t>(-1));

}  // namespace zel
