/*
 * Streams a point light's location after the Light fields, and adds each vertex's diffuse and
 * specular share of the light into a colour array. Both lighting methods first move the light's
 * world location into the mesh's model space by undoing the translation, the rotation (through its
 * transpose) and the uniform scale, then work on each enabled vertex with a term weighted by the
 * intensity and the light's colour. Aiming and target distance do nothing or give 0, since the
 * light has no direction, and SetFrame keeps only the translation column.
 */
#include "engine/scene/point_light.h"

#include <cmath>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"

namespace zel {

namespace {

// Adds weight times c to each channel; nothing is clamped, so several lights can sum past 1.
void AddScaled(ColorRGB& colour, float weight, const ColorRGB& c) {
  colour.R += weight * c.R;
  colour.G += weight * c.G;
  colour.B += weight * c.B;
}

}  // namespace

const TypeRecord PointLight::TYPE("PointLight", &Light::TYPE);

// Enters "ZelPointLight" in the factory map; the false result only feeds the header's static
// initializer.
bool PointLight::RegisterStreamFactory() {
  FactoryMap::Register("ZelPointLight",
                       FactoryEntry{&CreateFromStreamOf<PointLight>, &CreateNothing});
  return false;
}

PointLight::PointLight() = default;

PointLight::~PointLight() = default;

const TypeRecord& PointLight::GetTypeRecord() const { return TYPE; }

// One template drives reading, writing and sizing, so Load, Save and GetDiskSize always agree on
// the field order.
template <class Fields>
void PointLight::StreamFields(Fields& f) {
  f.Value(m_location);
}

// Base fields come first, then the location, matching the order Save writes.
void PointLight::Load(SceneStream& stream, LinkRecord& record) {
  Light::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void PointLight::Save(SceneStream& stream) {
  Light::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t PointLight::GetDiskSize() const { return Light::GetDiskSize() + FieldSizer::Of(*this); }

int32_t PointLight::GetMemorySize() const { return MemorySizeWithName(152); }

std::unique_ptr<TextTree> PointLight::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<PointLight>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatVector3(m_location, "location ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Light>, Light::TYPE));
  return tree;
}

Light::LightType PointLight::GetLightType() const { return POINT; }

void PointLight::SetTarget(const Matrix4f&) {}

void PointLight::AimAtTarget() {}

void PointLight::UpdateTargetDistance() { m_target_distance = 0.0f; }

// Takes column 3 of the top three rows as the location: a frame with m[0][3]=5, m[1][3]=0,
// m[2][3]=-2 puts the light at (5, 0, -2); rotation and scale are ignored.
void PointLight::SetFrame(const Matrix4f& m) {
  m_location = Vector3f(m.m[0][3], m.m[1][3], m.m[2][3]);
}

void PointLight::AddDiffuse(const Matrix3f& rotation, const Vector3f& translation, float scale,
                            const Vector3f* positions, const Vector3f* normals, int32_t count,
                            const uint8_t* enabled, ColorRGB* colours) {
  // A null array adds nothing, and a count of 0 or less runs no iterations.
  if (!positions || !normals || !enabled || !colours) return;
  // Inverse of world = scale * (rotation * p) + translation: with the light at (4,0,0),
  // translation (2,0,0), identity rotation and scale 2, the model location is (1,0,0).
  const Vector3f model_location = Vector3f::Divide(
      Matrix3f::TransposeTransform(rotation, Vector3f::Subtract(m_location, translation)), scale);
  for (int32_t i = 0; i < count; ++i) {
    if (!enabled[i]) continue;
    const Vector3f to_light = Vector3f::Subtract(model_location, positions[i]);
    const float along = Vector3f::Dot(to_light, normals[i]);
    // Vertices facing away get nothing; since along > 0 means to_light is not zero, the division
    // below is never by zero.
    if (along > 0.0f) {
      // With a unit normal the weight is the cosine of the angle: normal (0,1,0) and the light 2
      // units above gives 1, at (2,2,0) from the vertex gives about 0.707; there is no falloff
      // with distance.
      AddScaled(colours[i], along / Vector3f::Length(to_light) * GetIntensity(), GetDiffuse());
    }
  }
}

void PointLight::AddSpecular(const Matrix3f& rotation, const Vector3f& translation, float scale,
                             const Vector3f* positions, const Vector3f* normals, int32_t count,
                             const uint8_t* enabled, const Vector3f& eye, ColorRGB* colours) {
  if (!positions || !normals || !enabled || !colours) return;
  const Vector3f model_location = Vector3f::Divide(
      Matrix3f::TransposeTransform(rotation, Vector3f::Subtract(m_location, translation)), scale);
  for (int32_t i = 0; i < count; ++i) {
    if (!enabled[i]) continue;
    const Vector3f& n = normals[i];
    const Vector3f to_light = Vector3f::Subtract(model_location, positions[i]);
    // The light direction mirrored about the normal, 2(n·L)n − L, for a unit normal.
    const Vector3f reflected =
        Vector3f::Subtract(Vector3f::Scale(n, 2.0f * Vector3f::Dot(n, to_light)), to_light);
    // The eye must be in the same model space as the positions.
    const Vector3f to_eye = Vector3f::Subtract(eye, positions[i]);
    const float along = Vector3f::Dot(reflected, to_eye);
    if (along > 0.0f) {
      // One square root of the product gives |to_eye| * |reflected|; along > 0 keeps it non-zero,
      // and the cosine is used without any exponent.
      const float lengths = std::sqrt(Vector3f::SquaredLength(to_eye) *
                                      Vector3f::SquaredLength(reflected));
      AddScaled(colours[i], along / lengths * GetIntensity(), GetSpecular());
    }
  }
}

}  // namespace zel
