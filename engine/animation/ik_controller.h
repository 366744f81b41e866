#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/ik_goal.h"
#include "engine/animation/ik_joint.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/controller.h"

namespace zel {

// Poses a chain of joints so that the goals' effectors approach their targets, by cyclic
// coordinate descent: each update makes a fixed number of passes over the joints and tries,
// per allowed axis, one translation or rotation step, keeping it only when it lowers the summed
// squared gaps. Joints and goals are held by counted references.
class IKController : public Controller {
 public:
  static const TypeRecord TYPE;

  // Visiting orders (stored as int32); any other value visits like ROOT_TO_END.
  enum Order : int32_t { END_TO_ROOT = 0, ROOT_TO_END = 1 };

  // Most passes over the joints one update makes, whatever count is stored: a chain settles in
  // a few dozen, and a stored count in the billions would stall every frame for minutes.
  static constexpr int32_t MAX_ITERATIONS = 1000;
  // Most work one update does, counted as passes x joints x (goals + joints): each step looks
  // at every goal and refreshes the joints after it, so a long list of joints or goals makes
  // every pass dear. Passes past it are not made; the frame's effect budget is shared too.
  static constexpr int64_t MAX_STEPS = int64_t{1} << 22;

  IKController();
  // Joints in chain order, root first.
  IKController(std::vector<Pointer<IKJoint>> joints, std::vector<Pointer<IKGoal>> goals,
               int32_t iterations, int32_t order);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Link(SceneStream& stream, LinkRecord& record) override;
  bool Register(SceneStream& stream) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~IKController() override;

 public:
  // Moves the joints' nodes, in at most MAX_ITERATIONS passes and as many as MAX_STEPS and the
  // frame's effect budget allow; always false. The time is not used.
  bool Update(float time) override;
  // The passes an update makes of the stored count, before the frame's budget.
  int32_t GetPassLimit() const;
  // The work of one pass: joints x (goals + joints).
  int64_t GetPassSteps() const;

  // The Controller's links, then the joints and the goals (whose own controller lists may
  // lead back here).
  void ListLoopLinks(std::vector<Object*>& links) override;

  // Summed squared gaps of the goals as the joints' world data now stand.
  float TotalGap() const;

  int32_t GetJointQuantity() const { return static_cast<int32_t>(m_joints.size()); }
  int32_t GetGoalQuantity() const { return static_cast<int32_t>(m_goals.size()); }
  const std::vector<Pointer<IKJoint>>& GetJoints() const { return m_joints; }
  const std::vector<Pointer<IKGoal>>& GetGoals() const { return m_goals; }
  int32_t GetIterations() const { return m_iterations; }
  void SetIterations(int32_t iterations) { m_iterations = iterations; }
  int32_t GetOrder() const { return m_order; }
  void SetOrder(int32_t order) { m_order = order; }

  // Enters "ZelIKController" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  // The allowed steps of one joint; accepted ones refresh it and every joint after it.
  void StepJoint(size_t index, float& total);
  void RefreshFrom(size_t index);

  std::vector<Pointer<IKJoint>> m_joints;
  std::vector<Pointer<IKGoal>> m_goals;
  int32_t m_iterations = 0;
  int32_t m_order = 0;
};

namespace {
[[maybe_unused]] const bool g_ik_controller_registered = IKController::RegisterStreamFactory();
}  // namespace

}  // namespace zel
