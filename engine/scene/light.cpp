/*
 * Keeps the state that every light kind shares and the helper that turns a target light's
 * direction. The constructor hands each colour, attenuation, intensity and flag member to
 * AddKeyedValue under its KEY_ constant, so keyed access reaches the members themselves; the aim
 * type and target distance get no key. One StreamFields template serves Load, Save and
 * GetDiskSize, so all three see the same field order. The factory entry creates nothing from a
 * stream, because the class is abstract.
 */
#include "engine/scene/light.h"

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/math_constants.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/stream_fields.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/controller.h"
#include "engine/scene/render_state.h"  // StreamFlag

namespace zel {

namespace {

// Indexed by the aim type m_type; BuildTextTree passes 2 as the count, one name each for FREE and
// TARGET.
const char* const kTypeNames[] = {"FREE", "TARGET"};

// Takes the angle in degrees and converts it to radians for the quaternion.
Quaternion Turn(float degrees, const Vector3f& axis) {
  return Quaternion::FromAxisAngle(degrees * DegreesToRadians(), axis);
}

}  // namespace

const TypeRecord Light::TYPE("Light", &Object::TYPE);

bool Light::RegisterStreamFactory() {
  FactoryMap::Register("ZelLight", FactoryEntry{&CreateNothingFromStream, &CreateNothing});
  return false;
}

Light::Light() {
  AddKeyedValue(KEY_AMBIENT, &m_ambient);
  AddKeyedValue(KEY_DIFFUSE, &m_diffuse);
  AddKeyedValue(KEY_SPECULAR, &m_specular);
  AddKeyedValue(KEY_ATTENUATION_CONSTANT, &m_attenuation_constant);
  AddKeyedValue(KEY_ATTENUATION_LINEAR, &m_attenuation_linear);
  AddKeyedValue(KEY_ATTENUATION_QUADRATIC, &m_attenuation_quadratic);
  AddKeyedValue(KEY_INTENSITY, &m_intensity);
  AddKeyedValue(KEY_ATTENUATE, &m_attenuate);
  AddKeyedValue(KEY_ON, &m_on);
  AddKeyedValue(KEY_SPECULAR_AFTER_TEXTURE, &m_specular_after_texture);
}

Light::~Light() = default;

const TypeRecord& Light::GetTypeRecord() const { return TYPE; }

// The three flags go through StreamFlag. m_target is not streamed, so after Load it holds whatever
// it had before until a target node sets it.
template <class Fields>
void Light::StreamFields(Fields& f) {
  f.Value(m_ambient);
  f.Value(m_diffuse);
  f.Value(m_specular);
  f.Value(m_attenuation_constant);
  f.Value(m_attenuation_linear);
  f.Value(m_attenuation_quadratic);
  f.Value(m_intensity);
  StreamFlag(f, m_attenuate);
  StreamFlag(f, m_on);
  StreamFlag(f, m_specular_after_texture);
  f.Value(m_type);
  f.Value(m_target_distance);
}

void Light::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  FieldReader f(stream, record);
  StreamFields(f);
}

void Light::Save(SceneStream& stream) {
  Object::Save(stream);
  FieldWriter f(stream);
  StreamFields(f);
}

int32_t Light::GetDiskSize() const { return Object::GetDiskSize() + FieldSizer::Of(*this); }

// Adds the name and its terminating byte: a four-character name adds 5 to `size`.
int32_t Light::MemorySizeWithName(int32_t size) const {
  return size + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

std::unique_ptr<TextTree> Light::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Light>, TYPE);
  auto tree = std::make_unique<TextTree>(10, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatIndexedString(m_type, kTypeNames, 2, "type ="));
  tree->SetString(2, FormatBool(m_on != 0, "light on ="));
  tree->SetString(3, FormatFloat("intensity =", m_intensity));
  tree->SetString(4, FormatColor(m_ambient, "ambient ="));
  tree->SetString(5, FormatColor(m_diffuse, "diffuse ="));
  tree->SetString(6, FormatColor(m_specular, "specular ="));
  tree->SetString(7, FormatPrintf("attenuation = constant: %f, linear: %f, quadratic: %f",
                                  static_cast<double>(m_attenuation_constant),
                                  static_cast<double>(m_attenuation_linear),
                                  static_cast<double>(m_attenuation_quadratic)));
  tree->SetString(8, FormatBool(m_attenuate != 0, "attenuate enabled ="));
  tree->SetString(9, FormatBool(m_specular_after_texture != 0, "specular after texture ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

void Light::UpdateControllers(float time) { Controller::UpdateAll(GetControllers(), time); }

void Light::SetAttenuation(float constant, float linear, float quadratic) {
  m_attenuation_constant = constant;
  m_attenuation_linear = linear;
  m_attenuation_quadratic = quadratic;
}

void Light::TurnByViewAxis(Vector3f& direction, const Matrix4f& target_world, int8_t view_axis,
                           bool view_flip, bool inherit_target_up, float roll_degrees) {
  // Up is the target's local z axis (the third column of its world matrix) when inherited,
  // otherwise world +Z.
  Vector3f up = inherit_target_up
                    ? Vector3f(target_world.m[0][2], target_world.m[1][2], target_world.m[2][2])
                    : Vector3f(0.0f, 0.0f, 1.0f);
  // d is the reversed direction. x and up_ortho complete an orthonormal frame around d, so each
  // turn below is about a unit axis.
  Vector3f d = Vector3f::Scale(direction, -1.0f);
  Vector3f::NormalizeWithTolerance(d, 1e-6f);
  Vector3f::NormalizeWithTolerance(up, 1e-6f);
  const Vector3f x = Vector3f::NormalizedCross(up, d);
  const Vector3f up_ortho = Vector3f::NormalizedCross(d, x);

  Quaternion q = Quaternion::IDENTITY;
  float roll_sign = 1.0f;
  // Axis 0 turns 90 degrees about up_ortho, negative unless flipped. Axis 1 turns 90 degrees about
  // x, and a flip adds a half turn about up_ortho.
  switch (view_axis) {
    case 0:
      q = view_flip ? Turn(90.0f, up_ortho) : Turn(-90.0f, up_ortho);
      break;
    case 1:
      q = view_flip ? Quaternion::Multiply(Turn(180.0f, up_ortho), Turn(90.0f, x))
                    : Turn(90.0f, x);
      break;
    default:
      // Axis 2, and values without a meaning of their own, keep the view along the target.
      if (view_flip) q = Turn(180.0f, up_ortho);
      break;
  }
  // A flip mirrors the roll: roll_degrees 30 with view_flip gives a turn of -30 degrees about d.
  if (view_flip) roll_sign = -1.0f;
  const Quaternion r = Turn(roll_sign * roll_degrees, d);
  // The view-axis turn q is applied to the direction first, then the roll r about d.
  direction = Matrix3f::Transform(
      Quaternion::ToRotationMatrix(r),
      Matrix3f::Transform(Quaternion::ToRotationMatrix(q), direction));
}

}  // namespace zel
