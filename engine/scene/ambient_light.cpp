/*
 * Implements the ambient light, which has no position or direction. The target, framing and
 * per-vertex lighting overrides do nothing, and its debug tree only wraps the Light part.
 */
#include "engine/scene/ambient_light.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

const TypeRecord AmbientLight::TYPE("AmbientLight", &Light::TYPE);

bool AmbientLight::RegisterStreamFactory() {
  FactoryMap::Register("ZelAmbientLight",
                       FactoryEntry{&CreateFromStreamOf<AmbientLight>, &CreateNothing});
  return false;
}

AmbientLight::AmbientLight() = default;

AmbientLight::~AmbientLight() = default;

const TypeRecord& AmbientLight::GetTypeRecord() const { return TYPE; }

int32_t AmbientLight::GetMemorySize() const { return MemorySizeWithName(140); }

std::unique_ptr<TextTree> AmbientLight::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<AmbientLight>, TYPE);
  // One header line and one collapsed child whose builder calls Light::BuildTextTree directly.
  // Expanding it therefore shows the base-class fields rather than this class again.
  auto tree = std::make_unique<TextTree>(1, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Light>, Light::TYPE));
  return tree;
}

Light::LightType AmbientLight::GetLightType() const { return AMBIENT; }

void AmbientLight::SetTarget(const Matrix4f&) {}

void AmbientLight::AimAtTarget() {}

// There is no target to measure, so the distance is pinned to zero.
void AmbientLight::UpdateTargetDistance() { m_target_distance = 0.0f; }

void AmbientLight::SetFrame(const Matrix4f&) {}

// Leaves the colours unchanged; no ambient contribution is added here.
void AmbientLight::AddDiffuse(const Matrix3f&, const Vector3f&, float, const Vector3f*,
                              const Vector3f*, int32_t, const uint8_t*, ColorRGB*) {}

void AmbientLight::AddSpecular(const Matrix3f&, const Vector3f&, float, const Vector3f*,
                               const Vector3f*, int32_t, const uint8_t*, const Vector3f&,
                               ColorRGB*) {}

}  // namespace zel
