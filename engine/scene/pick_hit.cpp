/*
 * Records one pick hit: the object, kept through a Pointer, and its ray parameter.
 */
#include "engine/scene/pick_hit.h"

#include "engine/scene/spatial.h"

namespace zel {

PickHit::PickHit(Spatial* object, float t) : m_object(object), m_t(t) {}

PickHit::~PickHit() = default;

}  // namespace zel
