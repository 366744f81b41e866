#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/point_controller.h"

namespace zel {

// The point controller's motions on a particle set, which also grows or shrinks the system's
// size adjust and every particle's size. Its type record names Controller as base: it shares
// the point controller's code, not its class.
class ParticleController : public PointController {
 public:
  static const TypeRecord TYPE;

  ParticleController();

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~ParticleController() override;

 public:
  void ResizePointArrays(int32_t n) override;
  void UpdateSystemMotion(float time) override;
  void UpdatePointMotion(float time) override;

  float GetSystemSizeChange() const { return m_system_size_change; }
  void SetSystemSizeChange(float change) { m_system_size_change = change; }
  // Ignored outside the array.
  void SetPointSizeChange(int32_t i, float change);

  // Enters "ZelParticleController" in the factory map; always false.
  static bool RegisterStreamFactory();

 protected:
  Geometry* GetControlledGeometry() const override;
  int32_t GetActiveQuantity() const override;

 private:
  float m_system_size_change = 0.0f;
  std::vector<float> m_point_size_changes;
};

namespace {
[[maybe_unused]] const bool g_particle_controller_registered =
    ParticleController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
