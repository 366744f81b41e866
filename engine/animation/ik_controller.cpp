/*
 * Solves the chain once per update. Every joint's world transform is rebuilt from its locals, and
 * the goals' summed squared gap becomes the running total. The pass count is then cut by the
 * iteration cap, the step cap and the frame budget. Each pass visits the joints in the chosen
 * order; every step a joint keeps lowers the total and refreshes that joint and those after it.
 * Loading has two phases: Load queues joint ids, then goal ids, in the link record and sizes the
 * lists, and Link resolves them in that same order.
 */
#include "engine/animation/ik_controller.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/link_record.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_format.h"
#include "engine/foundation/text_tree.h"
#include "runtime/frame_budget.h"

namespace zel {

const TypeRecord IKController::TYPE("IKController", &Controller::TYPE);

bool IKController::RegisterStreamFactory() {
  FactoryMap::Register("ZelIKController",
                       FactoryEntry{&CreateFromStreamOf<IKController>, &CreateNothing});
  return false;
}

IKController::IKController() = default;

IKController::IKController(std::vector<Pointer<IKJoint>> joints,
                           std::vector<Pointer<IKGoal>> goals, int32_t iterations, int32_t order)
    : m_joints(std::move(joints)),
      m_goals(std::move(goals)),
      m_iterations(iterations),
      m_order(order) {}

IKController::~IKController() = default;

const TypeRecord& IKController::GetTypeRecord() const { return TYPE; }

// Unweighted, like the trial sums in the joint steps it is compared against. Null goals are
// skipped, and incomplete ones add 0.
float IKController::TotalGap() const {
  float total = 0.0f;
  for (const Pointer<IKGoal>& goal : m_goals) {
    if (goal) total += goal->SquaredGap();
  }
  return total;
}

// Joints are kept root first, so refreshing from the moved joint onward rebuilds each later joint
// from its parent's current world data.
void IKController::RefreshFrom(size_t index) {
  for (size_t k = index; k < m_joints.size(); ++k) {
    if (m_joints[k]) m_joints[k]->RefreshWorldTransform();
  }
}

// Translation axes X, Y and Z come before the rotation axes. total carries each accepted step's
// lower gap into the next try.
void IKController::StepJoint(size_t index, float& total) {
  IKJoint* joint = m_joints[index].Get();
  if (!joint || !joint->GetObject()) return;
  for (int32_t axis = 0; axis < 3; ++axis) {
    if (joint->AllowsTranslation(axis) && joint->TranslationStep(axis, m_goals, total)) {
      RefreshFrom(index);
    }
  }
  for (int32_t axis = 0; axis < 3; ++axis) {
    if (joint->AllowsRotation(axis) && joint->RotationStep(axis, m_goals, total)) {
      RefreshFrom(index);
    }
  }
}

bool IKController::Update(float) {
  if (!IsActive()) return false;
  for (const Pointer<IKJoint>& joint : m_joints) {
    if (joint) joint->InitWorldTransform();
  }
  float total = TotalGap();
  int32_t passes = GetPassLimit();
  const int64_t pass_steps = GetPassSteps();
  // For example, 10 passes of 12 steps ask the budget for 120; if 50 are granted, 50 % 12 = 2 go
  // back and 4 passes run. A limit of 0 or less, or no joints, skips the budget.
  if (passes > 0 && pass_steps > 0) {
    const int64_t granted = FrameBudgetC::take(FrameBudgetC::STEPS, passes * pass_steps);
    FrameBudgetC::give_back(FrameBudgetC::STEPS, granted % pass_steps);
    passes = static_cast<int32_t>(granted / pass_steps);
  }
  for (int32_t pass = 0; pass < passes; ++pass) {
    // The `j-- > 0` form walks an unsigned index from the last joint down to 0 without wrapping.
    if (m_order == END_TO_ROOT) {
      for (size_t j = m_joints.size(); j-- > 0;) StepJoint(j, total);
    } else {
      for (size_t j = 0; j < m_joints.size(); ++j) StepJoint(j, total);
    }
  }
  return false;
}

// For example, 3 joints and 2 goals give 3 x (2 + 3) = 15.
int64_t IKController::GetPassSteps() const {
  const int64_t joints = GetJointQuantity();
  return joints * (GetGoalQuantity() + joints);
}

// For example, 5000 iterations on 100 joints and 100 goals: min(5000, 1000) = 1000, pass steps are
// 20000, and 4194304 / 20000 = 209 passes. A zero or negative count comes back unchanged, and
// Update then runs no pass.
int32_t IKController::GetPassLimit() const {
  const int32_t passes = std::min(m_iterations, MAX_ITERATIONS);
  const int64_t pass_steps = GetPassSteps();
  if (passes <= 0 || pass_steps <= 0) return passes;
  return static_cast<int32_t>(std::min<int64_t>(passes, MAX_STEPS / pass_steps));
}

void IKController::ListLoopLinks(std::vector<Object*>& links) {
  Controller::ListLoopLinks(links);
  for (const Pointer<IKJoint>& joint : m_joints) {
    if (joint) links.push_back(joint.Get());
  }
  for (const Pointer<IKGoal>& goal : m_goals) {
    if (goal) links.push_back(goal.Get());
  }
}

// Fields are read in Save's order. When CheckCount refuses a count, Load returns before the
// resize, which leaves both lists empty so Link resolves nothing into them.
void IKController::Load(SceneStream& stream, LinkRecord& record) {
  Controller::Load(stream, record);
  m_joints.clear();
  m_goals.clear();
  const int32_t joint_quantity = stream.ReadInt32();
  const int32_t goal_quantity = stream.ReadInt32();
  m_iterations = stream.ReadInt32();
  m_order = stream.ReadInt32();
  if (!stream.CheckCount(joint_quantity, 4)) return;
  for (int32_t i = 0; i < joint_quantity; ++i) record.AddId(stream.ReadInt32());
  if (!stream.CheckCount(goal_quantity, 4)) return;
  for (int32_t i = 0; i < goal_quantity; ++i) record.AddId(stream.ReadInt32());
  // Link fills these empty slots, one queued id each.
  m_joints.resize(static_cast<size_t>(joint_quantity));
  m_goals.resize(static_cast<size_t>(goal_quantity));
}

// Takes ids in Load's order, joints before goals, and casts each with the expected type record.
void IKController::Link(SceneStream& stream, LinkRecord& record) {
  Controller::Link(stream, record);
  for (Pointer<IKJoint>& joint : m_joints) {
    joint = static_cast<IKJoint*>(
        CastTo(stream.ResolveId(static_cast<uint32_t>(record.NextId())), IKJoint::TYPE));
  }
  for (Pointer<IKGoal>& goal : m_goals) {
    goal = static_cast<IKGoal*>(
        CastTo(stream.ResolveId(static_cast<uint32_t>(record.NextId())), IKGoal::TYPE));
  }
}

// Joints and goals are registered only after the base registration succeeds.
bool IKController::Register(SceneStream& stream) {
  if (!Controller::Register(stream)) return false;
  for (const Pointer<IKJoint>& joint : m_joints) {
    if (joint) joint->Register(stream);
  }
  for (const Pointer<IKGoal>& goal : m_goals) {
    if (goal) goal->Register(stream);
  }
  return true;
}

// Writes the layout Load expects: two counts, iterations, order, then one id per joint and per
// goal, null slots included.
void IKController::Save(SceneStream& stream) {
  Controller::Save(stream);
  stream.WriteInt32(GetJointQuantity());
  stream.WriteInt32(GetGoalQuantity());
  stream.WriteInt32(m_iterations);
  stream.WriteInt32(m_order);
  for (const Pointer<IKJoint>& joint : m_joints) stream.WriteUInt32(stream.GetStoredId(joint.Get()));
  for (const Pointer<IKGoal>& goal : m_goals) stream.WriteUInt32(stream.GetStoredId(goal.Get()));
}

// The order line appears only for a named order, so the tree has 5 or 4 strings. Null joints and
// goals are left out of their child lists.
std::unique_ptr<TextTree> IKController::BuildTextTree(bool expanded) {
  if (!expanded) return TextTree::InitCollapsed(this, &BuildExpandedTreeOf<IKController>, TYPE);
  const bool named_order = m_order == ROOT_TO_END || m_order == END_TO_ROOT;
  auto tree = std::make_unique<TextTree>(named_order ? 5 : 4, 0, 3, 0);
  tree->SetString(0, FormatHeader(TYPE.GetName(), GetName()));
  tree->SetString(1, FormatInt(GetJointQuantity(), "joint quantity ="));
  tree->SetString(2, FormatInt(GetGoalQuantity(), "goal quantity ="));
  tree->SetString(3, FormatInt(m_iterations, "iterations ="));
  if (named_order) {
    tree->SetString(4, CopyText(m_order == ROOT_TO_END ? "order = ROOT_TO_END"
                                                       : "order = END_TO_ROOT"));
  }
  tree->SetChild(0, TextTree::InitCollapsed(this, &BuildExpandedTreeOf<Controller>,
                                            Controller::TYPE));
  auto joints = std::make_unique<TextTree>(1, 0, 0, 1);
  joints->SetString(0, CopyText("joints"));
  int32_t shown = 0;
  for (const Pointer<IKJoint>& joint : m_joints) {
    if (joint) joints->SetChild(shown++, joint->BuildTextTree(false));
  }
  tree->SetChild(1, std::move(joints));
  auto goals = std::make_unique<TextTree>(1, 0, 0, 1);
  goals->SetString(0, CopyText("goals"));
  shown = 0;
  for (const Pointer<IKGoal>& goal : m_goals) {
    if (goal) goals->SetChild(shown++, goal->BuildTextTree(false));
  }
  tree->SetChild(2, std::move(goals));
  return tree;
}

// Grows by 4 per joint and goal, plus the name with its terminator.
int32_t IKController::GetMemorySize() const {
  return 124 + 4 * (GetJointQuantity() + GetGoalQuantity()) +
         (GetName() ? static_cast<int32_t>(strlen(GetName())) + 1 : 0);
}

// Adds 4 bytes per stored joint or goal id.
int32_t IKController::GetDiskSize() const {
  return Object::GetDiskSize() + 48 + 4 * (GetJointQuantity() + GetGoalQuantity());
}

}  // namespace zel
