/*
 * Declares the ambient light as a Light that overrides every placement and lighting hook, and
 * registers its stream factory when the header is included.
 */
#pragma once

#include "engine/scene/light.h"

namespace zel {

// Light from everywhere: colours only, no place, no direction.
class AmbientLight : public Light {
 public:
  static const TypeRecord TYPE;

  AmbientLight();

  const TypeRecord& GetTypeRecord() const override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;

 protected:
  // Protected, so code outside the class and its derived classes can neither delete an ambient
  // light directly nor create one on the stack.
  ~AmbientLight() override;

 public:
  LightType GetLightType() const override;
  void SetTarget(const Matrix4f& target_world) override;
  void AimAtTarget() override;
  void UpdateTargetDistance() override;
  void SetFrame(const Matrix4f& render_transform) override;
  void AddDiffuse(const Matrix3f& rotation, const Vector3f& translation, float scale,
                  const Vector3f* positions, const Vector3f* normals, int32_t count,
                  const uint8_t* enabled, ColorRGB* colours) override;
  void AddSpecular(const Matrix3f& rotation, const Vector3f& translation, float scale,
                   const Vector3f* positions, const Vector3f* normals, int32_t count,
                   const uint8_t* enabled, const Vector3f& eye, ColorRGB* colours) override;

  static bool RegisterStreamFactory();
};

namespace {
// Each unit that includes this header gets its own copy and calls the registration during static
// start-up.
[[maybe_unused]] const bool g_ambient_light_registered = AmbientLight::RegisterStreamFactory();
}  // namespace

}  // namespace zel
