/*
 * Draws one line that morphs between the sampled curves of a seeded curve set: the morph position
 * picks two neighbouring curves and blends them point by point into a single fading strip on the
 * target TriMesh. Draw refreshes the set against the mesh, reserves effect memory for the blend,
 * then fits the blended strip to the frame's fill run. BlendedStrip reads only the set's current
 * samples, so it reflects the last Refresh.
 */
#include "engine/effects/effect_tcb_curve_morph.h"

#include <cmath>

#include "engine/effects/effect_family.h"
#include "engine/effects/fading_strips.h"
#include "engine/effects/float_truncation.h"
#include "engine/effects/parameter_keys.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/effect_memory.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/fill_run.h"

namespace zel {

const TypeRecord EffectTCBCurveMorph::TYPE("EffectTCBCurveMorph", &EffectState::TYPE);

bool EffectTCBCurveMorph::RegisterStreamFactory() {
  EffectFamily::Register<EffectTCBCurveMorph>("ZelEffectTCBCurveMorph");
  return false;
}

EffectTCBCurveMorph::EffectTCBCurveMorph() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectTCBCurveMorph::~EffectTCBCurveMorph() = default;

const TypeRecord& EffectTCBCurveMorph::GetTypeRecord() const { return TYPE; }

void EffectTCBCurveMorph::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectTCBCurveMorph::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectTCBCurveMorph::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectTCBCurveMorph::GetMemorySize() const {
  return EffectFamily::MemorySize(static_cast<int32_t>(sizeof(*this)), GetName());
}

std::unique_ptr<TextTree> EffectTCBCurveMorph::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectTCBCurveMorph>, TYPE);
  }
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectTCBCurveMorph::GetEffectType() { return EFFECT_TCB_CURVE_MORPH; }

bool EffectTCBCurveMorph::Refresh() {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return false;
  m_set.Refresh(Parameters, *mesh);
  return true;
}

// With 4 curves and position 5.25: whole is 5, i is 5 % 4 = 1, j is 2 and w is 0.25, so each point
// is 0.75 of curve 1 plus 0.25 of curve 2; at 3.5, j wraps to 0 for an even blend of curves 3 and
// 0.
std::vector<Vector3f> EffectTCBCurveMorph::BlendedStrip() const {
  const auto& samples = m_set.GetSamples();
  if (samples.empty()) return {};
  const auto n = static_cast<uint32_t>(samples.size());
  const float whole = std::floor(MorphPosition);
  // Negative positions count back from the top of the 32-bit range, as the unsigned reading of
  // the floor gives; a position beyond the range or NaN is held in it.
  const uint32_t i = static_cast<uint32_t>(TruncateTowardZero(whole)) % n;
  const uint32_t j = i + 1 == n ? 0 : i + 1;
  // An infinite or NaN position gets weight 0, so the strip is curve i unchanged.
  const float w = std::isfinite(MorphPosition) ? MorphPosition - whole : 0.0f;
  const float keep = 1.0f - w;
  const std::vector<Vector3f>& a = samples[i];
  const std::vector<Vector3f>& b = samples[j];
  // The strip takes curve a's sample count and reads b at the same indices, so b needs at least as
  // many samples as a.
  std::vector<Vector3f> strip(a.size());
  for (size_t s = 0; s < a.size(); ++s) {
    strip[s] = {keep * a[s].X + w * b[s].X, keep * a[s].Y + w * b[s].Y,
                keep * a[s].Z + w * b[s].Z};
  }
  return strip;
}

bool EffectTCBCurveMorph::Draw() {
  if (!Refresh() || !m_set.IsSampled()) return true;
  // The blend lasts this draw only, but grows with the stored sample count like what lasts.
  EffectMemory memory;
  // When the reservation is refused the draw ends with true before any strip is begun.
  if (!memory.Take(static_cast<int64_t>(m_set.GetSampleCount()) *
                   static_cast<int64_t>(sizeof(Vector3f)))) {
    return true;
  }
  BeginFadingStrips(*EffectFamily::TargetAs<TriMesh>(*this), Colour, Parameters.LineWidth);
  const std::vector<Vector3f> strip = BlendedStrip();
  FillRunC run;
  const size_t fitting = FittingSegments(strip, run);
  if (fitting > 0) DrawFadingStrip(strip, Colour, fitting);
  EndFadingStrips();
  return true;
}

}  // namespace zel
