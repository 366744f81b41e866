#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/color_rgb.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/object.h"
#include "engine/foundation/vector3f.h"

namespace zel {

// Abstract fixed-function light source: colours, intensity and attenuation; the kinds add a
// position, a direction and a cone. Lights are not nodes: a light state makes one take effect,
// a light node places it and a light target node aims it.
class Light : public Object {
 public:
  static const TypeRecord TYPE;

  enum LightType : int32_t { AMBIENT = 0, DIRECTIONAL = 1, POINT = 2, SPOT = 3 };
  // FREE: the direction comes from the carrying node's axes; TARGET: the light points at its
  // target.
  enum AimType : int32_t { FREE = 0, TARGET = 1 };

  static constexpr int32_t KEY_AMBIENT = 1124;
  static constexpr int32_t KEY_DIFFUSE = 1125;
  static constexpr int32_t KEY_SPECULAR = 1126;
  static constexpr int32_t KEY_ATTENUATION_CONSTANT = 1127;
  static constexpr int32_t KEY_ATTENUATION_LINEAR = 1128;
  static constexpr int32_t KEY_ATTENUATION_QUADRATIC = 1129;
  static constexpr int32_t KEY_INTENSITY = 1130;
  static constexpr int32_t KEY_ATTENUATE = 1131;
  static constexpr int32_t KEY_ON = 1132;
  static constexpr int32_t KEY_SPECULAR_AFTER_TEXTURE = 1133;

  Light();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetDiskSize() const override;

 protected:
  ~Light() override;

 public:
  // Own virtual operations, after Object's, in this order.
  virtual LightType GetLightType() const = 0;
  // Takes the target from an aiming node's world transform.
  virtual void SetTarget(const Matrix4f& target_world) = 0;
  virtual void AimAtTarget() = 0;
  virtual void UpdateTargetDistance() = 0;
  // Takes location (and direction) from a carrying node's render transform.
  virtual void SetFrame(const Matrix4f& render_transform) = 0;
  // Software lighting terms added to the vertices' colours (positions, normals and eye in the
  // model space of a geometry placed by rotation, translation and scale); a vertex takes part
  // only when its enable flag is non-zero.
  virtual void AddDiffuse(const Matrix3f& rotation, const Vector3f& translation, float scale,
                          const Vector3f* positions, const Vector3f* normals, int32_t count,
                          const uint8_t* enabled, ColorRGB* colours) = 0;
  virtual void AddSpecular(const Matrix3f& rotation, const Vector3f& translation, float scale,
                           const Vector3f* positions, const Vector3f* normals, int32_t count,
                           const uint8_t* enabled, const Vector3f& eye, ColorRGB* colours) = 0;
  // Every controller of the list, whatever its mode.
  virtual void UpdateControllers(float time);

  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }
  const Vector3f& GetTarget() const { return m_target; }
  float GetTargetDistance() const { return m_target_distance; }
  const ColorRGB& GetAmbient() const { return m_ambient; }
  void SetAmbient(const ColorRGB& c) { m_ambient = c; }
  const ColorRGB& GetDiffuse() const { return m_diffuse; }
  void SetDiffuse(const ColorRGB& c) { m_diffuse = c; }
  const ColorRGB& GetSpecular() const { return m_specular; }
  void SetSpecular(const ColorRGB& c) { m_specular = c; }
  float GetAttenuationConstant() const { return m_attenuation_constant; }
  float GetAttenuationLinear() const { return m_attenuation_linear; }
  float GetAttenuationQuadratic() const { return m_attenuation_quadratic; }
  void SetAttenuation(float constant, float linear, float quadratic);
  float GetIntensity() const { return m_intensity; }
  void SetIntensity(float intensity) { m_intensity = intensity; }
  bool IsAttenuateEnabled() const { return m_attenuate != 0; }
  void SetAttenuateEnabled(bool on) { m_attenuate = on ? 1 : 0; }
  bool IsOn() const { return m_on != 0; }
  void SetOn(bool on) { m_on = on ? 1 : 0; }
  bool IsSpecularAfterTexture() const { return m_specular_after_texture != 0; }
  void SetSpecularAfterTexture(bool on) { m_specular_after_texture = on ? 1 : 0; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  // Memory size of the kinds: their figure plus the name.
  int32_t MemorySizeWithName(int32_t size) const;
  // Steps of the target algorithm after the direction points at the target: the turn that view
  // axis, view flip and roll give to `direction`.
  static void TurnByViewAxis(Vector3f& direction, const Matrix4f& target_world, int8_t view_axis,
                             bool view_flip, bool inherit_target_up, float roll_degrees);

  Vector3f m_target;  // zero until a target node sets it
  float m_target_distance = 0.0f;

 private:
  int32_t m_type = FREE;
  ColorRGB m_ambient;
  ColorRGB m_diffuse;
  ColorRGB m_specular;
  float m_attenuation_constant = 1.0f;
  float m_attenuation_linear = 0.0f;
  float m_attenuation_quadratic = 0.0f;
  float m_intensity = 1.0f;
  uint8_t m_attenuate = 0;
  uint8_t m_on = 1;
  uint8_t m_specular_after_texture = 1;
};

namespace {
[[maybe_unused]] const bool g_light_registered = Light::RegisterStreamFactory();
}  // namespace

}  // namespace zel
