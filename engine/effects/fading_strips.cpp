/*
 * Sets up, draws and ends the fading line strips. BeginFadingStrips saves the enable and line
 * state and turns on colour material, FittingSegments asks a fill run how many segments fit, and
 * DrawFadingStrip draws at most that many with falling alpha. EndFadingStrips only pops, so it
 * must follow a BeginFadingStrips, and the strips must be drawn between the two.
 */
#include "engine/effects/fading_strips.h"

#include <GL/gl.h>

#include <algorithm>

#include "engine/scene/effect_memory.h"
#include "engine/scene/material_state.h"
#include "engine/scene/render_state.h"
#include "runtime/fill_run.h"
#include "runtime/fill_weigher.h"

namespace zel {

void BeginFadingStrips(const Spatial& target, ColorRGB& colour, float line_width) {
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
  Pointer<RenderState> state = target.GetRenderState(RenderState::MATERIAL);
  // Only a material state supplies the colour; otherwise `colour` keeps whatever the caller passed
  // in.
  if (auto* material =
          static_cast<MaterialState*>(Object::CastTo(state.Get(), MaterialState::TYPE))) {
    colour = material->Diffuse;
  }
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glLineWidth(line_width);
}

void EndFadingStrips() { glPopAttrib(); }

std::vector<float> FadingAlphas(int n) {
  std::vector<float> alphas;
  if (n <= 0) return alphas;
  alphas.reserve(static_cast<size_t>(n));
  // For n = 4 the alphas are 1, 0.75, 0.5 and 0.25, so the last point never reaches zero.
  const float step = 1.0f / static_cast<float>(n);
  float alpha = 1.0f;
  for (int i = 0; i < n; ++i) {
    alphas.push_back(alpha);
    alpha -= step;
  }
  return alphas;
}

size_t FittingSegments(const std::vector<Vector3f>& points, FillRunC& run) {
  // Segment i runs from point i to point i + 1, so size - 1 segments are weighed.
  if (points.size() < 2) return 0;
  return run.count_fitting(points.size() - 1, [&](const FillWeigherC& weigher, size_t i) {
    return weigher.segment_of(points[i], points[i + 1]);
  });
}

void DrawFadingStrip(const std::vector<Vector3f>& points, const ColorRGB& colour,
                     size_t most_segments) {
  if (points.size() <= 1 || most_segments == 0) return;
  // The alphas last this draw only, but grow with the stored sample count like what lasts.
  EffectMemory memory;
  // When the memory is refused, no strip is drawn at all, not even a shorter one.
  if (!memory.Take(static_cast<int64_t>(points.size() * sizeof(float)))) return;
  const std::vector<float> alphas = FadingAlphas(static_cast<int>(points.size()));
  // n segments need n + 1 points. With 10 points and most_segments 3, four vertices are sent.
  const size_t count = std::min(points.size(), most_segments + 1);
  glBegin(GL_LINE_STRIP);
  for (size_t i = 0; i < count; ++i) {
    glColor4f(colour.R, colour.G, colour.B, alphas[i]);
    glVertex3f(points[i].X, points[i].Y, points[i].Z);
  }
  glEnd();
}

}  // namespace zel
