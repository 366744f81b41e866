#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundation/object.h"
#include "engine/foundation/vector3f.h"

namespace zel {

class Spatial;

// One aim of an inverse-kinematics chain: the effector node should reach the target node,
// with this goal's weight among the others. Both nodes belong to the scene and are not held.
class IKGoal : public Object {
 public:
  static const TypeRecord TYPE;

  IKGoal();
  IKGoal(Spatial* target, Spatial* effector, float weight);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~IKGoal() override;

 public:
  // True when both nodes are set; a goal without them takes no part in the steps.
  bool IsComplete() const { return m_target && m_effector; }
  // World translations of the nodes (the origin for a missing node).
  Vector3f TargetWorldPosition() const;
  Vector3f EffectorWorldPosition() const;
  // |target - effector|^2; 0 for an incomplete goal.
  float SquaredGap() const;

  Spatial* GetTarget() const { return m_target; }
  Spatial* GetEffector() const { return m_effector; }
  float GetWeight() const { return m_weight; }
  void SetWeight(float weight) { m_weight = weight; }

  // Enters "ZelIKGoal" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  Spatial* m_target = nullptr;
  Spatial* m_effector = nullptr;
  float m_weight = 1.0f;
};

namespace {
[[maybe_unused]] const bool g_ik_goal_registered = IKGoal::RegisterStreamFactory();
}  // namespace

}  // namespace zel
