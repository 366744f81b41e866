/*
 * Drives one scene node as a joint that may translate and rotate per axis, each within min and max
 * limits and with a damping factor. A step averages the goals' wishes into one move along an axis
 * taken from the parent's world rotation, damps it, and clamps it to the limits. The step is kept
 * only if the summed squared gap of the moved effectors falls below the running total. Accepted
 * steps change only the node's local transform; ComposeWorldTransform then rebuilds the node's
 * world data from its parent.
 */
#include "engine/animation/ik_joint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/animation/ik_goal.h"
#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "engine/scene/spatial.h"

namespace zel {

namespace {

// Bound under which the weight sum, or the squared size of the rotation terms, counts as zero.
constexpr float kEpsilon = 1.1920929e-7f;

// Axis 0 is X, 1 is Y, and any other value is Z.
float& Component(Vector3f& v, int32_t axis) { return axis == 0 ? v.X : axis == 1 ? v.Y : v.Z; }

Vector3f UnitAxis(int32_t axis) {
  Vector3f u;
  Component(u, axis) = 1.0f;
  return u;
}

Vector3f ToVector(const float (&values)[3]) { return Vector3f(values[0], values[1], values[2]); }

// "( true false false )".
OwnedText FormatFlags(const bool (&flags)[3], const char* label) {
  return FormatPrintf("%s ( %s%s%s)", label, flags[0] ? "true " : "false ",
                      flags[1] ? "true " : "false ", flags[2] ? "true " : "false ");
}

// Rz(z) * Ry(y) * Rx(x), the composition the Euler extraction inverts.
Matrix3f FromEulerZYX(float z, float y, float x) {
  return Matrix3f::Multiply(Matrix3f::FromAxisAngle(UnitAxis(2), z),
                            Matrix3f::Multiply(Matrix3f::FromAxisAngle(UnitAxis(1), y),
                                               Matrix3f::FromAxisAngle(UnitAxis(0), x)));
}

// Moves `value + step` into [min, max], adjusting the step to match.
float ClampStep(float value, float min, float max, float& step) {
  float result = value + step;
  if (result <= min) {
    result = min;
    step = min - value;
  } else if (result >= max) {
    result = max;
    step = max - value;
  }
  return result;
}

void ReadFlags(SceneStream& stream, bool (&flags)[3]) {
  for (bool& f : flags) f = stream.ReadByte() != 0;
}

void WriteFlags(SceneStream& stream, const bool (&flags)[3]) {
  for (bool f : flags) stream.WriteByte(f ? 1 : 0);
}

}  // namespace

const TypeRecord IKJoint::TYPE("IKJoint", &Object::TYPE);

bool IKJoint::RegisterStreamFactory() {
  FactoryMap::Register("ZelIKJoint", FactoryEntry{&CreateFromStreamOf<IKJoint>, &CreateNothing});
  return false;
}

IKJoint::IKJoint() = default;

IKJoint::IKJoint(Spatial* object) : m_object(object) {}

IKJoint::~IKJoint() = default;

const TypeRecord& IKJoint::GetTypeRecord() const { return TYPE; }

void IKJoint::SetTranslationLimits(int32_t axis, float min, float max) {
  m_min_translation[axis] = min;
  m_max_translation[axis] = max;
}

void IKJoint::SetRotationLimits(int32_t axis, float min, float max) {
  m_min_rotation[axis] = min;
  m_max_rotation[axis] = max;
}

// Returns column `axis` of the parent's world rotation, which is the parent-space axis seen in
// world space. With no node or no parent, it returns the world axis itself.
Vector3f IKJoint::GetAxis(int32_t axis) const {
  const Spatial* parent = m_object ? m_object->GetParent() : nullptr;
  if (!parent) return UnitAxis(axis);
  const Matrix3f& r = parent->GetWorldRotate();
  return Vector3f(r.m[0][axis], r.m[1][axis], r.m[2][axis]);
}

// The step is the weighted mean of each gap's length along u. For example, with no parent, one
// goal of weight 1 with gap (2, 0, 0) on axis X gives step 2.
bool IKJoint::TranslationStep(int32_t axis, const std::vector<Pointer<IKGoal>>& goals,
                              float& total) {
  if (!m_object) return false;
  const Vector3f u = GetAxis(axis);
  float num = 0.0f;
  float den = 0.0f;
  for (const Pointer<IKGoal>& goal : goals) {
    if (!goal || !goal->IsComplete()) continue;
    const Vector3f gap =
        Vector3f::Subtract(goal->TargetWorldPosition(), goal->EffectorWorldPosition());
    num += goal->GetWeight() * Vector3f::Dot(u, gap);
    den += goal->GetWeight();
  }
  if (std::fabs(den) <= kEpsilon) return false;
  float step = num / den;
  // Damping below 1 scales the step, so 0.5 turns 2 into 1. A factor of 1 or more leaves the step
  // as it is.
  if (m_damp_translation[axis] < 1.0f) step *= m_damp_translation[axis];

  // The clamp works on the local coordinate, and the trial moves each effector by the clamped step
  // along u.
  Vector3f local = m_object->GetLocalTranslate();
  const float moved = ClampStep(Component(local, axis), m_min_translation[axis],
                                m_max_translation[axis], step);
  float trial = 0.0f;
  for (const Pointer<IKGoal>& goal : goals) {
    if (!goal || !goal->IsComplete()) continue;
    const Vector3f effector =
        Vector3f::Add(goal->EffectorWorldPosition(), Vector3f::Scale(u, step));
    trial += Vector3f::SquaredLength(Vector3f::Subtract(goal->TargetWorldPosition(), effector));
  }
  // A step that does not strictly lower the total is dropped, leaving the node and total as they
  // were.
  if (trial >= total) return false;
  total = trial;
  Component(local, axis) = moved;
  m_object->SetLocalTranslate(local);
  return true;
}

// Finds the angle about u, through the node's world position, that best turns the effectors toward
// their targets. num sums w g·(u×e), den sums -w g·(u×(u×e)), and atan2 gives the angle. For
// example, u = Z, e = (1,0,0) and g = (0,1,0) give num 1, den 0 and angle pi/2, which turns e onto
// g.
bool IKJoint::RotationStep(int32_t axis, const std::vector<Pointer<IKGoal>>& goals,
                           float& total) {
  if (!m_object) return false;
  const Vector3f u = GetAxis(axis);
  const Vector3f pivot = m_object->GetWorldTranslate();
  float num = 0.0f;
  float den = 0.0f;
  for (const Pointer<IKGoal>& goal : goals) {
    if (!goal || !goal->IsComplete()) continue;
    const Vector3f e = Vector3f::Subtract(goal->EffectorWorldPosition(), pivot);
    const Vector3f g = Vector3f::Subtract(goal->TargetWorldPosition(), pivot);
    const Vector3f ue = Vector3f::Cross(u, e);
    num += goal->GetWeight() * Vector3f::Dot(g, ue);
    den -= goal->GetWeight() * Vector3f::Dot(g, Vector3f::Cross(u, ue));
  }
  // Both sums are near zero when, for example, every effector or target lies on the axis, which
  // leaves no direction to turn.
  if (num * num + den * den <= kEpsilon) return false;
  float step = std::atan2(num, den);
  if (m_damp_rotation[axis] < 1.0f) step *= m_damp_rotation[axis];

  // The limit applies to the node's local ZYX Euler angle for this axis. ToEulerZYX fills z, y, x,
  // so angles[0] is x.
  float angles[3];  // x, y, z
  Matrix3f::ToEulerZYX(Quaternion::ToRotationMatrix(m_object->GetLocalRotate()), angles[2],
                       angles[1], angles[0]);
  const float turned =
      ClampStep(angles[axis], m_min_rotation[axis], m_max_rotation[axis], step);

  // The trial turns each effector about the pivot by the clamped step.
  const Matrix3f rotation = Matrix3f::FromAxisAngle(u, step);
  float trial = 0.0f;
  for (const Pointer<IKGoal>& goal : goals) {
    if (!goal || !goal->IsComplete()) continue;
    const Vector3f e = Vector3f::Subtract(goal->EffectorWorldPosition(), pivot);
    const Vector3f effector = Vector3f::Add(pivot, Matrix3f::Transform(rotation, e));
    trial += Vector3f::SquaredLength(Vector3f::Subtract(goal->TargetWorldPosition(), effector));
  }
  if (trial >= total) return false;
  total = trial;
  angles[axis] = turned;
  // The accepted angle replaces the extracted one, and the rotation is rebuilt as Rz * Ry * Rx and
  // stored as a quaternion.
  m_object->SetLocalRotate(
      Quaternion::FromRotationMatrix(FromEulerZYX(angles[2], angles[1], angles[0])));
  return true;
}

// World scale is one number: the largest local component times the parent's. For example, local
// (1, 2, 0.5) under parent scale 3 gives 6. Translation is the parent's rotation of the local
// translation, scaled by the parent's world scale and added to the parent's world position. With
// no parent, the locals become world data directly.
void IKJoint::ComposeWorldTransform(bool with_scale) {
  if (!m_object) return;
  const Matrix3f local_rotation = Quaternion::ToRotationMatrix(m_object->GetLocalRotate());
  const Vector3f& local_translation = m_object->GetLocalTranslate();
  const Vector3f& local_scale = m_object->GetLocalScale();
  const float scale = std::max(local_scale.X, std::max(local_scale.Y, local_scale.Z));
  const Spatial* parent = m_object->GetParent();
  if (!parent) {
    if (with_scale) m_object->SetWorldScale(scale);
    m_object->SetWorldRotate(local_rotation);
    m_object->SetWorldTranslate(local_translation);
    return;
  }
  if (with_scale) m_object->SetWorldScale(scale * parent->GetWorldScale());
  m_object->SetWorldRotate(Matrix3f::Multiply(parent->GetWorldRotate(), local_rotation));
  const Vector3f placed = Vector3f::Scale(
      Matrix3f::Transform(parent->GetWorldRotate(), local_translation), parent->GetWorldScale());
  m_object->SetWorldTranslate(Vector3f::Add(parent->GetWorldTranslate(), placed));
}

void IKJoint::InitWorldTransform() { ComposeWorldTransform(true); }

// Leaves world scale as the last init set it, since steps change only translation and rotation.
void IKJoint::RefreshWorldTransform() { ComposeWorldTransform(false); }

// Field order matches Save: translation flags, min, max and damping, then the same for rotation,
// then the node id for Link.
void IKJoint::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  ReadFlags(stream, m_allow_translation);
  stream.ReadFloats(m_min_translation, 3);
  stream.ReadFloats(m_max_translation, 3);
  stream.ReadFloats(m_damp_translation, 3);
  ReadFlags(stream, m_allow_rotation);
  stream.ReadFloats(m_min_rotation, 3);
  stream.ReadFloats(m_max_rotation, 3);
  stream.ReadFloats(m_damp_rotation, 3);
  record.AddId(stream.ReadInt32());
}

void IKJoint::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  m_object = static_cast<Spatial*>(
      CastTo(stream.ResolveId(static_cast<uint32_t>(record.NextId())), Spatial::TYPE));
}

bool IKJoint::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  if (m_object) m_object->Register(stream);
  return true;
}

void IKJoint::Save(SceneStream& stream) {
  Object::Save(stream);
  WriteFlags(stream, m_allow_translation);
  for (float v : m_min_translation) stream.WriteFloat(v);
  for (float v : m_max_translation) stream.WriteFloat(v);
  for (float v : m_damp_translation) stream.WriteFloat(v);
  WriteFlags(stream, m_allow_rotation);
  for (float v : m_min_rotation) stream.WriteFloat(v);
  for (float v : m_max_rotation) stream.WriteFloat(v);
  for (float v : m_damp_rotation) stream.WriteFloat(v);
  stream.WriteUInt32(stream.GetStoredId(m_object));
}

std::unique_ptr<TextTree> IKJoint::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<IKJoint>, TYPE);
  auto tree = std::make_unique<TextTree>(9, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatFlags(m_allow_translation, "allow trn ="));
  tree->SetString(2, FormatVector3(ToVector(m_min_translation), "min trn ="));
  tree->SetString(3, FormatVector3(ToVector(m_max_translation), "max trn ="));
  tree->SetString(4, FormatVector3(ToVector(m_damp_translation), "damp trn ="));
  tree->SetString(5, FormatFlags(m_allow_rotation, "allow rot ="));
  tree->SetString(6, FormatVector3(ToVector(m_min_rotation), "min rot ="));
  tree->SetString(7, FormatVector3(ToVector(m_max_rotation), "max rot ="));
  tree->SetString(8, FormatVector3(ToVector(m_damp_rotation), "damp rot ="));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

int32_t IKJoint::GetMemorySize() const {
  return 148 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

// 82 bytes: 6 flag bytes, 18 floats of 4 bytes each, and the 4-byte node id.
int32_t IKJoint::GetDiskSize() const { return Object::GetDiskSize() + 82; }

}  // namespace zel
