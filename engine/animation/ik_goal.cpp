/*
 * Pairs a target node with an effector node and a weight. SquaredGap measures how far the effector
 * is from the target, and the joints' steps use the weight to average their moves. Load reads the
 * weight, then queues the target and effector ids, which Link resolves in that order.
 */
#include "engine/animation/ik_goal.h"

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/spatial.h"

namespace zel {

const TypeRecord IKGoal::TYPE("IKGoal", &Object::TYPE);

bool IKGoal::RegisterStreamFactory() {
  FactoryMap::Register("ZelIKGoal", FactoryEntry{&CreateFromStreamOf<IKGoal>, &CreateNothing});
  return false;
}

IKGoal::IKGoal() = default;

IKGoal::IKGoal(Spatial* target, Spatial* effector, float weight)
    : m_target(target), m_effector(effector), m_weight(weight) {}

IKGoal::~IKGoal() = default;

const TypeRecord& IKGoal::GetTypeRecord() const { return TYPE; }

Vector3f IKGoal::TargetWorldPosition() const {
  return m_target ? m_target->GetWorldTranslate() : Vector3f::ZERO;
}

Vector3f IKGoal::EffectorWorldPosition() const {
  return m_effector ? m_effector->GetWorldTranslate() : Vector3f::ZERO;
}

// The weight is not applied here. For example, a target at (3,4,0) and an effector at the origin
// give 25.
float IKGoal::SquaredGap() const {
  if (!IsComplete()) return 0.0f;
  return Vector3f::SquaredLength(
      Vector3f::Subtract(TargetWorldPosition(), EffectorWorldPosition()));
}

void IKGoal::Load(SceneStream& stream, LinkRecord& record) {
  Object::Load(stream, record);
  m_weight = stream.ReadFloat();
  record.AddId(stream.ReadInt32());
  record.AddId(stream.ReadInt32());
}

// Resolves the target id first, then the effector id, as Load queued them, and casts each to
// Spatial.
void IKGoal::Link(SceneStream& stream, LinkRecord& record) {
  Object::Link(stream, record);
  m_target = static_cast<Spatial*>(
      CastTo(stream.ResolveId(static_cast<uint32_t>(record.NextId())), Spatial::TYPE));
  m_effector = static_cast<Spatial*>(
      CastTo(stream.ResolveId(static_cast<uint32_t>(record.NextId())), Spatial::TYPE));
}

// The nodes are registered only when the base registration succeeds.
bool IKGoal::Register(SceneStream& stream) {
  if (!Object::Register(stream)) return false;
  if (m_target) m_target->Register(stream);
  if (m_effector) m_effector->Register(stream);
  return true;
}

void IKGoal::Save(SceneStream& stream) {
  Object::Save(stream);
  stream.WriteFloat(m_weight);
  stream.WriteUInt32(stream.GetStoredId(m_target));
  stream.WriteUInt32(stream.GetStoredId(m_effector));
}

// Lists only the weight; the nodes are not shown.
std::unique_ptr<TextTree> IKGoal::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<IKGoal>, TYPE);
  auto tree = std::make_unique<TextTree>(2, 0, 1, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatFloat("weight =", m_weight));
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Object>, Object::TYPE));
  return tree;
}

int32_t IKGoal::GetMemorySize() const {
  return 76 + (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

// 12 bytes: the float weight and the two 4-byte node ids.
int32_t IKGoal::GetDiskSize() const { return Object::GetDiskSize() + 12; }

}  // namespace zel
