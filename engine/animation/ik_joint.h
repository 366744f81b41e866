#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"

namespace zel {

class IKGoal;
class Spatial;

// One node of an inverse-kinematics chain with its degrees of freedom: per axis whether
// translation and rotation steps are tried, the limits of the local translation and rotation
// angles, and a damping factor for the steps. The node belongs to the scene and is not held.
class IKJoint : public Object {
 public:
  static const TypeRecord TYPE;

  IKJoint();
  explicit IKJoint(Spatial* object);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~IKJoint() override;

 public:
  // Column `axis` of the parent's world rotation; the unit vector along it without a parent.
  Vector3f GetAxis(int32_t axis) const;
  // One step along / about the axis that lowers `total` (the summed squared gaps of the goals)
  // when it can; true when it was taken, and then `total` holds the new sum.
  bool TranslationStep(int32_t axis, const std::vector<Pointer<IKGoal>>& goals, float& total);
  bool RotationStep(int32_t axis, const std::vector<Pointer<IKGoal>>& goals, float& total);
  // The node's world rotation, translation and uniform scale from its parent's and its local
  // placement.
  void InitWorldTransform();
  // The same, keeping the world scale.
  void RefreshWorldTransform();

  Spatial* GetObject() const { return m_object; }
  bool AllowsTranslation(int32_t axis) const { return m_allow_translation[axis]; }
  void SetAllowTranslation(int32_t axis, bool allow) { m_allow_translation[axis] = allow; }
  bool AllowsRotation(int32_t axis) const { return m_allow_rotation[axis]; }
  void SetAllowRotation(int32_t axis, bool allow) { m_allow_rotation[axis] = allow; }
  void SetTranslationLimits(int32_t axis, float min, float max);
  void SetRotationLimits(int32_t axis, float min, float max);
  void SetTranslationDamping(int32_t axis, float damp) { m_damp_translation[axis] = damp; }
  void SetRotationDamping(int32_t axis, float damp) { m_damp_rotation[axis] = damp; }

  // Enters "ZelIKJoint" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  void ComposeWorldTransform(bool with_scale);

  Spatial* m_object = nullptr;
  bool m_allow_translation[3] = {false, false, false};
  float m_min_translation[3] = {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  float m_max_translation[3] = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  float m_damp_translation[3] = {1.0f, 1.0f, 1.0f};
  bool m_allow_rotation[3] = {false, false, false};
  float m_min_rotation[3] = {-3.14159265f, -3.14159265f, -3.14159265f};
  float m_max_rotation[3] = {3.14159265f, 3.14159265f, 3.14159265f};
  float m_damp_rotation[3] = {1.0f, 1.0f, 1.0f};
};

namespace {
[[maybe_unused]] const bool g_ik_joint_registered = IKJoint::RegisterStreamFactory();
}  // namespace

}  // namespace zel
