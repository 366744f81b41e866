/*
 * Declares a light at a single location with no direction, whose diffuse and specular terms depend
 * only on where each vertex lies relative to that location.
 */
#pragma once

#include "engine/foundation/vector3f.h"
#include "engine/scene/light.h"

namespace zel {

// A light at a location, shining in every direction.
class PointLight : public Light {
 public:
  static const TypeRecord TYPE;

  PointLight();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~PointLight() override;

 public:
  LightType GetLightType() const override;
  // A point light has no direction to aim: the target is not taken.
  void SetTarget(const Matrix4f& target_world) override;
  void AimAtTarget() override;
  // 0 for a point light.
  void UpdateTargetDistance() override;
  // Location = the translation column.
  void SetFrame(const Matrix4f& render_transform) override;
  // positions, normals, enabled and colours are parallel arrays of count entries in the mesh's
  // model space; rotation, translation and scale are the mesh's world transform.
  void AddDiffuse(const Matrix3f& rotation, const Vector3f& translation, float scale,
                  const Vector3f* positions, const Vector3f* normals, int32_t count,
                  const uint8_t* enabled, ColorRGB* colours) override;
  // As AddDiffuse, with eye in the same model space as the positions.
  void AddSpecular(const Matrix3f& rotation, const Vector3f& translation, float scale,
                   const Vector3f* positions, const Vector3f* normals, int32_t count,
                   const uint8_t* enabled, const Vector3f& eye, ColorRGB* colours) override;

  const Vector3f& GetLocation() const { return m_location; }
  void SetLocation(const Vector3f& location) { m_location = location; }

  template <class Fields>
  void StreamFields(Fields& fields);

  static bool RegisterStreamFactory();

 protected:
  // The light's world location and the class's only streamed field.
  Vector3f m_location;
};

namespace {
[[maybe_unused]] const bool g_point_light_registered = PointLight::RegisterStreamFactory();
}  // namespace

}  // namespace zel
