/*
 * Draws a seeded set of sampled curves as fading line strips on the target TriMesh, and keeps its
 * parameters through one StreamFields walk shared by key assignment, loading, saving and disk
 * sizing. Each draw refreshes the curve set against the mesh, then hands every sampled curve in
 * turn to the fading strip calls until the frame's fill run is cut.
 */
#include "engine/effects/effect_tcb_curve_field.h"

#include "engine/effects/effect_family.h"
#include "engine/effects/fading_strips.h"
#include "engine/effects/parameter_keys.h"
#include "engine/foundation/stream_fields.h"
#include "engine/scene/effect_type.h"
#include "engine/scene/tri_mesh.h"
#include "runtime/fill_run.h"

namespace zel {

const TypeRecord EffectTCBCurveField::TYPE("EffectTCBCurveField", &EffectState::TYPE);

// False only fills the header's namespace constant, whose initialiser runs this registration once
// during static initialisation.
bool EffectTCBCurveField::RegisterStreamFactory() {
  EffectFamily::Register<EffectTCBCurveField>("ZelEffectTCBCurveField");
  return false;
}

// Running the same walk as Load and Save gives each parameter its key in stream order.
EffectTCBCurveField::EffectTCBCurveField() {
  ParameterKeys keys(*this);
  StreamFields(keys);
}

EffectTCBCurveField::~EffectTCBCurveField() = default;

const TypeRecord& EffectTCBCurveField::GetTypeRecord() const { return TYPE; }

void EffectTCBCurveField::Load(SceneStream& stream, LinkRecord& record) {
  EffectState::Load(stream, record);
  FieldReader fields(stream, record);
  StreamFields(fields);
}

void EffectTCBCurveField::Save(SceneStream& stream) {
  EffectState::Save(stream);
  FieldWriter fields(stream);
  StreamFields(fields);
}

int32_t EffectTCBCurveField::GetDiskSize() const {
  return EffectState::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t EffectTCBCurveField::GetMemorySize() const {
  return EffectFamily::MemorySize(static_cast<int32_t>(sizeof(*this)), GetName());
}

std::unique_ptr<TextTree> EffectTCBCurveField::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<EffectTCBCurveField>, TYPE);
  }
  return EffectFamily::BuildTree(this, TYPE, {});
}

int32_t EffectTCBCurveField::GetEffectType() { return EFFECT_TCB_CURVE_FIELD; }

bool EffectTCBCurveField::Refresh() {
  TriMesh* mesh = EffectFamily::TargetAs<TriMesh>(*this);
  if (!mesh) return false;
  m_set.Refresh(Parameters, *mesh);
  return true;
}

bool EffectTCBCurveField::Draw() {
  // True even when nothing is drawn, so a missing mesh or an unsampled set is not a failure.
  if (!Refresh() || !m_set.IsSampled()) return true;
  BeginFadingStrips(*EffectFamily::TargetAs<TriMesh>(*this), Colour, Parameters.LineWidth);
  // The strips in order as far as the frame's primitives hold their segments, the last one
  // cut short.
  FillRunC run;
  for (const std::vector<Vector3f>& samples : m_set.GetSamples()) {
    const size_t fitting = FittingSegments(samples, run);
    if (fitting > 0) DrawFadingStrip(samples, Colour, fitting);
    // A curve that only partly fits draws its leading segments; once the run is cut, later curves
    // are skipped, yet End still pairs with Begin.
    if (run.is_cut()) break;
  }
  EndFadingStrips();
  return true;
}

}  // namespace zel
