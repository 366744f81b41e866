/*
 * Registers the stream factory of every listed effect class in one call. The transformer's header
 * also registers its class during static initialisation, so this call can repeat registrations
 * that were already made, and running it more than once is allowed for the same reason.
 */
#include "engine/effects/register_effect_classes.h"

#include "engine/effects/effect_billboard.h"
#include "engine/effects/effect_billboard_with_trail.h"
#include "engine/effects/effect_metaballs.h"
#include "engine/effects/effect_model.h"
#include "engine/effects/effect_spikes.h"
#include "engine/effects/effect_stream.h"
#include "engine/effects/effect_tcb_curve_field.h"
#include "engine/effects/effect_tcb_curve_morph.h"
#include "engine/effects/effect_tex_displacement.h"
#include "engine/effects/effect_tex_transformer.h"

namespace zel {

void RegisterEffectClasses() {
  // Registering a key again only sets the same entry.
  EffectModel::RegisterStreamFactory();
  EffectMetaballs::RegisterStreamFactory();
  EffectTexDisplacement::RegisterStreamFactory();
  EffectTexTransformer::RegisterStreamFactory();
  EffectStream::RegisterStreamFactory();
  EffectBillboard::RegisterStreamFactory();
  EffectSpikes::RegisterStreamFactory();
  EffectBillboardWithTrail::RegisterStreamFactory();
  EffectTCBCurveField::RegisterStreamFactory();
  EffectTCBCurveMorph::RegisterStreamFactory();
}

}  // namespace zel
