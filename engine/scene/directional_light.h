/*
 * Declares DirectionalLight, which overrides its base's placement and lighting hooks so that light
 * arrives from one direction instead of from a point. It keeps its direction, the view-axis
 * settings used when it aims at a target, and a roll that controllers reach through KEY_ROLL. The
 * accessors expose the stored bytes as bools and as a signed axis.
 */
#pragma once

#include <cstdint>

#include "engine/foundation/vector3f.h"
#include "engine/scene/point_light.h"

namespace zel {

// A light from one direction. It is built on PointLight (it has the location, which it does not
// store), but its type record derives from Light: it does not count as a point light.
class DirectionalLight : public PointLight {
 public:
  static const TypeRecord TYPE;

  static constexpr int32_t KEY_ROLL = 1724;

  DirectionalLight();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~DirectionalLight() override;

 public:
  LightType GetLightType() const override;
  // Stores the target's translation; a TARGET light also re-aims and turns by its view settings.
  void SetTarget(const Matrix4f& target_world) override;
  // Direction = target - location (not normalised).
  void AimAtTarget() override;
  void UpdateTargetDistance() override;
  // Takes the location from the transform's translation; the direction then follows the target
  // unless the type is FREE.
  void SetFrame(const Matrix4f& render_transform) override;
  void AddDiffuse(const Matrix3f& rotation, const Vector3f& translation, float scale,
                  const Vector3f* positions, const Vector3f* normals, int32_t count,
                  const uint8_t* enabled, ColorRGB* colours) override;
  void AddSpecular(const Matrix3f& rotation, const Vector3f& translation, float scale,
                   const Vector3f* positions, const Vector3f* normals, int32_t count,
                   const uint8_t* enabled, const Vector3f& eye, ColorRGB* colours) override;

  const Vector3f& GetDirection() const { return m_direction; }
  void SetDirection(const Vector3f& direction) { m_direction = direction; }
  // The byte is read as signed, so a stored 255 comes back as -1.
  int8_t GetViewAxis() const { return static_cast<int8_t>(m_view_axis); }
  void SetViewAxis(int8_t axis) { m_view_axis = static_cast<uint8_t>(axis); }
  bool GetViewFlip() const { return m_view_flip != 0; }
  void SetViewFlip(bool flip) { m_view_flip = flip ? 1 : 0; }
  bool GetInheritTargetUp() const { return m_inherit_target_up != 0; }
  void SetInheritTargetUp(bool inherit) { m_inherit_target_up = inherit ? 1 : 0; }
  float GetRoll() const { return m_roll; }
  void SetRoll(float roll) { m_roll = roll; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 private:
  // Points along +z until a frame or a target sets the direction.
  Vector3f m_direction{0.0f, 0.0f, 1.0f};
  uint8_t m_view_axis = 2;  // a signed byte on disk
  uint8_t m_view_flip = 0;
  uint8_t m_inherit_target_up = 0;
  float m_roll = 0.0f;
};

namespace {
[[maybe_unused]] const bool g_directional_light_registered =
    DirectionalLight::RegisterStreamFactory();
}  // namespace

}  // namespace zel
