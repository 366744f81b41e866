/*
 * Gives a point light a direction, a cone angle, an exponent and settings for aiming at a target.
 * Load and Save run the PointLight step first and then the shared StreamFields list, so the
 * reader, the writer and the sizer all see one field order. SetFrame takes the location from the
 * matrix's translation column. It then either aims at the stored target or copies the negated
 * third column. SetTarget stores the target and, only for a TARGET light, re-aims and then turns
 * the direction by the view settings.
 */
#include "engine/scene/spot_light.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/render_state.h"  // StreamFlag

namespace zel {

const TypeRecord SpotLight::TYPE("SpotLight", &PointLight::TYPE);

// Enters "ZelSpotLight" in the factory map; the answer is false on every call and carries no
// success flag.
bool SpotLight::RegisterStreamFactory() {
  FactoryMap::Register("ZelSpotLight",
                       FactoryEntry{&CreateFromStreamOf<SpotLight>, &CreateNothing});
  return false;
}

SpotLight::SpotLight() {
  // Only angle, exponent and roll get keys; direction, view axis and the two flags are reached by
  // no key.
  AddKeyedValue(KEY_ANGLE, &m_angle);
  AddKeyedValue(KEY_EXPONENT, &m_exponent);
  AddKeyedValue(KEY_ROLL, &m_roll);
}

SpotLight::~SpotLight() = default;

const TypeRecord& SpotLight::GetTypeRecord() const { return TYPE; }

template <class Fields>
void SpotLight::StreamFields(Fields& f) {
  // Reader, writer and sizer all walk this list, so adding or moving a field changes the layout on
  // disk for all three at once; roll is keyed but not streamed.
  f.Value(m_direction);
  f.Value(m_angle);
  f.Value(m_exponent);
  // The view axis is a signed byte; it travels as its raw bits.
  f.Value(m_view_axis);
  StreamFlag(f, m_view_flip);
  StreamFlag(f, m_inherit_target_up);
}

void SpotLight::Load(SceneStream& stream, LinkRecord& record) {
  PointLight::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void SpotLight::Save(SceneStream& stream) {
  PointLight::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

// The sizer walks the same StreamFields list, so this total follows any change to it.
int32_t SpotLight::GetDiskSize() const { return PointLight::GetDiskSize() + FieldSizer::Of(*this); }

int32_t SpotLight::GetMemorySize() const { return MemorySizeWithName(188); }

std::unique_ptr<TextTree> SpotLight::BuildTextTree(bool expanded) {
  // A collapsed tree holds only the builder, which makes the expanded one later.
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<SpotLight>, TYPE);
  const bool target = GetType() == TARGET;
  // A TARGET light shows seven lines (header, direction, angle, exponent, then three view lines);
  // any other type shows the first four.
  auto tree = std::make_unique<TextTree>(target ? 7 : 4, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(m_direction, "direction ="));
  tree->SetString(2, FormatFloat("angle =", m_angle));
  tree->SetString(3, FormatFloat("exponent =", m_exponent));
  if (target) {
    tree->SetString(4, FormatInt(GetViewAxis(), "view axis ="));
    tree->SetString(5, FormatBool(m_view_flip != 0, "view flip ="));
    tree->SetString(6, FormatBool(m_inherit_target_up != 0, "inherit target's up vector="));
  }
  // Child 0 is the PointLight part, collapsed, so the base fields appear one level down.
  tree->SetChild(0,
                 TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PointLight>, PointLight::TYPE));
  return tree;
}

Light::LightType SpotLight::GetLightType() const { return SPOT; }

void SpotLight::SetTarget(const Matrix4f& m) {
  // The translation sits in column 3; a matrix with m[0][3] = 5 gives target x = 5. The target is
  // stored for every type, but only a TARGET light re-aims.
  m_target = Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]);
  if (GetType() != TARGET) return;
  // Aiming must come first, so that TurnByViewAxis starts from the fresh location-to-target
  // direction.
  AimAtTarget();
  TurnByViewAxis(m_direction, m, GetViewAxis(), m_view_flip != 0, m_inherit_target_up != 0,
                 m_roll);
}

// The result is not normalised: location (0,0,0) and target (0,0,-10) give (0,0,-10), whose length
// is the target distance.
void SpotLight::AimAtTarget() { m_direction = Vector3f::Subtract(m_target, m_location); }

void SpotLight::UpdateTargetDistance() {
  m_target_distance = Vector3f::Length(Vector3f::Subtract(m_target, m_location));
}

void SpotLight::SetFrame(const Matrix4f& m) {
  m_location = Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]);
  // A non-FREE light aims at whatever target SetTarget last stored, so calling SetTarget before
  // SetFrame keeps the aim current.
  if (GetType() != FREE) {
    AimAtTarget();
  } else {
    // A FREE light points along the negated third column; an identity rotation gives (0,0,-1).
    m_direction = Vector3f(-m.m[0][2], -m.m[1][2], -m.m[2][2]);
  }
}

void SpotLight::AddDiffuse(const Matrix3f&, const Vector3f&, float, const Vector3f*,
                           const Vector3f*, int32_t, const uint8_t*, ColorRGB*) {}

void SpotLight::AddSpecular(const Matrix3f&, const Vector3f&, float, const Vector3f*,
                            const Vector3f*, int32_t, const uint8_t*, const Vector3f&,
                            ColorRGB*) {}

}  // namespace zel
