/*
 * Implements a directional light. It is streamed as its Light base plus a direction and
 * target-view settings, and it adds its diffuse and specular share to arrays of vertex colours.
 * SetFrame and SetTarget take positions from the translation column of a matrix. For any light
 * that is not FREE, the direction is the vector from the location to the target, and a TARGET
 * light then turns that direction by its view-axis settings and roll. The lighting methods bring
 * the direction into model space with the transposed rotation and skip vertices whose enabled byte
 * is zero.
 */
#include "engine/scene/directional_light.h"

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/render_state.h"  // StreamFlag

namespace zel {

namespace {

// Adds weight times c to each channel with no clamping, so several lights can push a channel past
// 1.
void AddScaled(ColorRGB& colour, float weight, const ColorRGB& c) {
  colour.R += weight * c.R;
  colour.G += weight * c.G;
  colour.B += weight * c.B;
}

}  // namespace

// Built on PointLight, but recorded under Light: it does not count as a point light.
const TypeRecord DirectionalLight::TYPE("DirectionalLight", &Light::TYPE);

bool DirectionalLight::RegisterStreamFactory() {
  FactoryMap::Register("ZelDirectionalLight",
                       FactoryEntry{&CreateFromStreamOf<DirectionalLight>, &CreateNothing});
  return false;
}

// Binds roll to KEY_ROLL so a controller can animate it.
DirectionalLight::DirectionalLight() { AddKeyedValue(KEY_ROLL, &m_roll); }

DirectionalLight::~DirectionalLight() = default;

const TypeRecord& DirectionalLight::GetTypeRecord() const { return TYPE; }

template <class Fields>
void DirectionalLight::StreamFields(Fields& f) {
  f.Value(m_direction);
  f.Value(m_view_axis);
  // The flags go through StreamFlag; the view axis is streamed as a raw byte.
  StreamFlag(f, m_view_flip);
  StreamFlag(f, m_inherit_target_up);
}

// The location is not stored: the record holds the Light part, then the direction.
void DirectionalLight::Load(SceneStream& stream, LinkRecord& record) {
  Light::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void DirectionalLight::Save(SceneStream& stream) {
  Light::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t DirectionalLight::GetDiskSize() const {
  return Light::GetDiskSize() + FieldSizer::Of(*this);
}

int32_t DirectionalLight::GetMemorySize() const { return MemorySizeWithName(172); }

std::unique_ptr<TextTree> DirectionalLight::BuildTextTree(bool expanded) {
  if (!expanded) {
    return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<DirectionalLight>, TYPE);
  }
  // Only a TARGET light shows the view settings, which is why its tree has five strings and other
  // types have two.
  const bool target = GetType() == TARGET;
  auto tree = std::make_unique<TextTree>(target ? 5 : 2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(m_direction, "direction ="));
  if (target) {
    tree->SetString(2, FormatInt(GetViewAxis(), "view axis ="));
    tree->SetString(3, FormatBool(m_view_flip != 0, "view flip ="));
    tree->SetString(4, FormatBool(m_inherit_target_up != 0, "inherit target's up vector="));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Light>, Light::TYPE));
  return tree;
}

Light::LightType DirectionalLight::GetLightType() const { return DIRECTIONAL; }

void DirectionalLight::SetTarget(const Matrix4f& m) {
  // The translation is the fourth column, m[row][3]. The target is stored for every type, so
  // UpdateTargetDistance can use it.
  m_target = Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]);
  if (GetType() != TARGET) return;
  AimAtTarget();
  // Runs after AimAtTarget, so the turn starts from the fresh target direction.
  TurnByViewAxis(m_direction, m, GetViewAxis(), m_view_flip != 0, m_inherit_target_up != 0,
                 m_roll);
}

void DirectionalLight::AimAtTarget() { m_direction = Vector3f::Subtract(m_target, m_location); }

void DirectionalLight::UpdateTargetDistance() {
  m_target_distance = Vector3f::Length(Vector3f::Subtract(m_target, m_location));
}

void DirectionalLight::SetFrame(const Matrix4f& m) {
  m_location = Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]);
  // Any type other than FREE re-aims at the last stored target. A FREE light looks down the
  // negated third column; with the identity matrix that is (0,0,-1).
  if (GetType() != FREE) {
    AimAtTarget();
  } else {
    m_direction = Vector3f(-m.m[0][2], -m.m[1][2], -m.m[2][2]);
  }
}

void DirectionalLight::AddDiffuse(const Matrix3f& rotation, const Vector3f&, float,
                                  const Vector3f*, const Vector3f* normals, int32_t count,
                                  const uint8_t* enabled, ColorRGB* colours) {
  // A null array makes the call do nothing; count is taken to fit every array.
  if (!normals || !enabled || !colours) return;
  // A direction needs only the rotation: translation and scale play no part.
  const Vector3f d = Matrix3f::TransposeTransform(rotation, m_direction);
  for (int32_t i = 0; i < count; ++i) {
    if (!enabled[i]) continue;
    const float along = Vector3f::Dot(normals[i], d);
    // Only normals that face against the light are lit. For d=(0,0,-1) and normal (0,0,1), along
    // is -1, so the colour gains intensity times diffuse in full. A direction that is not
    // normalised scales this weight by its length.
    if (along < 0.0f) AddScaled(colours[i], -along * GetIntensity(), GetDiffuse());
  }
}

void DirectionalLight::AddSpecular(const Matrix3f& rotation, const Vector3f&, float,
                                   const Vector3f* positions, const Vector3f* normals,
                                   int32_t count, const uint8_t* enabled, const Vector3f& eye,
                                   ColorRGB* colours) {
  if (!positions || !normals || !enabled || !colours) return;
  const Vector3f d = Matrix3f::TransposeTransform(rotation, m_direction);
  for (int32_t i = 0; i < count; ++i) {
    if (!enabled[i]) continue;
    const Vector3f& n = normals[i];
    const Vector3f reflected =
        Vector3f::Subtract(d, Vector3f::Scale(n, 2.0f * Vector3f::Dot(d, n)));
    const Vector3f to_eye = Vector3f::Subtract(eye, positions[i]);
    const float along = Vector3f::Dot(reflected, to_eye);
    if (along > 0.0f) {
      // When reflected has unit length, along²/|to_eye|² is the squared cosine between the
      // reflection and the line to the eye. A reflection aimed straight at the eye gives weight 1
      // times intensity. Vertices that reflect away from the eye get nothing.
      AddScaled(colours[i], along * along / Vector3f::SquaredLength(to_eye) * GetIntensity(),
                GetSpecular());
    }
  }
}

}  // namespace zel
