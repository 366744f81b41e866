#include "engine/animation/ik_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/ik_goal.h"
#include "engine/animation/ik_joint.h"
#include "engine/foundation/matrix4f.h"
#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/node.h"
#include "runtime/frame_budget.h"
#include "tests/scene/scene_test_util.h"

namespace zel {
namespace {

using zel_test::ExpectVectorNear;

// A two-joint arm in the XY plane: shoulder at the origin and elbow one unit along X, both
// turning about Z (the elbow starts bent a quarter turn), and the hand one unit further as the last (fixed) joint and the effector.
class TwoJointArm : public ::testing::Test {
 protected:
  void SetUp() override {
    m_shoulder->SetChild(0, m_elbow.Get());
    m_elbow->SetChild(0, m_hand.Get());
    m_elbow->SetLocalTranslate(Vector3f(1, 0, 0));
    m_hand->SetLocalTranslate(Vector3f(1, 0, 0));
    // Bent at the start: a straight arm aimed along the target is a dead point of the descent.
    m_elbow->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
    for (Node* node : {m_shoulder.Get(), m_elbow.Get(), m_hand.Get()}) {
      m_joints.push_back(new IKJoint(node));
    }
    m_joints[0]->SetAllowRotation(2, true);
    m_joints[1]->SetAllowRotation(2, true);
    m_goal = new IKGoal(m_target.Get(), m_hand.Get(), 1.0f);
  }

  Pointer<IKController> MakeController(int32_t iterations) {
    return new IKController(m_joints, {m_goal}, iterations, IKController::ROOT_TO_END);
  }

  void PlaceTarget(const Vector3f& at) { m_target->SetWorldTranslate(at); }

  Pointer<Node> m_shoulder = new Node();
  Pointer<Node> m_elbow = new Node();
  Pointer<Node> m_hand = new Node();
  Pointer<Node> m_target = new Node();
  std::vector<Pointer<IKJoint>> m_joints;
  Pointer<IKGoal> m_goal;
};

TEST_F(TwoJointArm, EveryAcceptedStepLowersTheGapItReports) {
  PlaceTarget(Vector3f(0.5f, 1.2f, 0));
  for (const Pointer<IKJoint>& joint : m_joints) joint->InitWorldTransform();
  float total = m_goal->SquaredGap();
  int32_t accepted = 0;
  for (int32_t pass = 0; pass < 6; ++pass) {
    for (size_t j = 0; j < 2; ++j) {
      const float before = total;
      if (!m_joints[j]->RotationStep(2, {m_goal}, total)) continue;
      ++accepted;
      for (size_t k = j; k < m_joints.size(); ++k) m_joints[k]->RefreshWorldTransform();
      EXPECT_LT(total, before);
      // The trial is the real pose: the refreshed chain has the gap the step promised.
      EXPECT_NEAR(m_goal->SquaredGap(), total, 1e-4f);
    }
  }
  EXPECT_GT(accepted, 2);
}

TEST_F(TwoJointArm, ReachesAReachableTargetWithinTheStatedBound) {
  PlaceTarget(Vector3f(0.5f, 1.2f, 0));
  Pointer<IKController> ik = MakeController(20);
  for (const Pointer<IKJoint>& joint : m_joints) joint->InitWorldTransform();
  EXPECT_GT(ik->TotalGap(), 0.25f);
  EXPECT_FALSE(ik->Update(0.0f));
  EXPECT_LT(ik->TotalGap(), 1e-4f);
  // The local rotations were changed, so the next update starts from the reached pose.
  ik->SetIterations(0);
  ik->Update(0.0f);
  EXPECT_LT(ik->TotalGap(), 1e-4f);
}

TEST_F(TwoJointArm, StretchesTowardAnUnreachableTarget) {
  PlaceTarget(Vector3f(0, 5, 0));
  Pointer<IKController> ik = MakeController(20);
  ik->Update(0.0f);
  // The arm is two units long: the best it can do is point straight at the target.
  EXPECT_NEAR(ik->TotalGap(), 9.0f, 1e-2f);
  ExpectVectorNear(m_hand->GetWorldTranslate(), Vector3f(0, 2, 0), 1e-2f);
}

TEST_F(TwoJointArm, EndToRootAndInactive) {
  PlaceTarget(Vector3f(0.5f, 1.2f, 0));
  Pointer<IKController> ik = MakeController(20);
  ik->SetActive(false);
  ik->Update(0.0f);
  EXPECT_EQ(m_shoulder->GetLocalRotate(), Quaternion());
  ik->SetActive(true);
  ik->SetOrder(IKController::END_TO_ROOT);
  ik->Update(0.0f);
  EXPECT_LT(ik->TotalGap(), 1e-4f);
}

TEST_F(TwoJointArm, InitWorldTransformUsesTheLargestScale) {
  m_shoulder->SetLocalScale(Vector3f(1, 3, 2));
  m_elbow->SetLocalScale(Vector3f(0.5f, 0.25f, 0.5f));
  Pointer<IKController> ik = MakeController(0);
  ik->Update(0.0f);
  EXPECT_FLOAT_EQ(m_shoulder->GetWorldScale(), 3.0f);
  EXPECT_FLOAT_EQ(m_elbow->GetWorldScale(), 1.5f);
  ExpectVectorNear(m_elbow->GetWorldTranslate(), Vector3f(3, 0, 0));
}

// Where the node's frame puts it: what is drawn there.
Vector3f DrawnAt(const Spatial& node) {
  const Matrix4f& w = node.GetWorldTransform();
  return Vector3f(w.m[0][3], w.m[1][3], w.m[2][3]);
}

TEST(IKController, AnArmBelowAPlacedParentReachesItsTargetInTheWorldUpdate) {
  // The arm of TwoJointArm and its target (0.5, 1.2, 0) side by side below one parent; the
  // controller runs in the shoulder's world update, after the target's (slot 0) is done.
  struct Row {
    const char* name;
    Vector3f translate;
    Quaternion rotate;
  };
  const Row rows[] = {
      {"moved by 10", Vector3f(10, 0, 0), Quaternion()},
      {"moved and turned a quarter about y", Vector3f(0, 3, -4),
       Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 1, 0))},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<Node> parent = new Node();
    parent->SetLocalTranslate(row.translate);
    parent->SetLocalRotate(row.rotate);
    Pointer<Node> target = new Node();
    target->SetLocalTranslate(Vector3f(0.5f, 1.2f, 0));
    Pointer<Node> shoulder = new Node();
    Pointer<Node> elbow = new Node();
    Pointer<Node> hand = new Node();
    elbow->SetLocalTranslate(Vector3f(1, 0, 0));
    elbow->SetLocalRotate(Quaternion::FromAxisAngle(1.5707964f, Vector3f(0, 0, 1)));
    hand->SetLocalTranslate(Vector3f(1, 0, 0));
    parent->SetChild(0, target.Get());
    parent->SetChild(1, shoulder.Get());
    shoulder->SetChild(0, elbow.Get());
    elbow->SetChild(0, hand.Get());
    std::vector<Pointer<IKJoint>> joints = {new IKJoint(shoulder.Get()),
                                            new IKJoint(elbow.Get()), new IKJoint(hand.Get())};
    joints[0]->SetAllowRotation(2, true);
    joints[1]->SetAllowRotation(2, true);
    Pointer<IKController> ik = new IKController(
        joints, {new IKGoal(target.Get(), hand.Get(), 1.0f)}, 20, IKController::ROOT_TO_END);
    ik->SetObject(shoulder.Get());
    ASSERT_TRUE(shoulder->SetControllers(ik.Get()));

    parent->UpdateWorldState(0.0f);
    EXPECT_LT(ik->TotalGap(), 1e-4f);
    // The gap it reports is the drawn one: the hand is drawn on the target.
    ExpectVectorNear(DrawnAt(*hand), DrawnAt(*target), 1e-2f);
    ExpectVectorNear(hand->GetWorldTranslate(), DrawnAt(*hand), 1e-4f);
  }
}

struct TranslationCase {
  float damp;
  float max;
  float first_x;  // local x after one step
  bool second_accepted;
};

TEST(IKJoint, TranslationStepDampsClampsAndRejects) {
  const TranslationCase cases[] = {
      {1.0f, 10.0f, 2.0f, false},  // reaches the target at once
      {0.5f, 10.0f, 1.0f, true},   // half steps
      {2.0f, 10.0f, 2.0f, false},  // damping above 1 is not applied
      {1.0f, 0.5f, 0.5f, false},   // clamped at the limit, then nothing left to gain
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.damp);
    Pointer<Node> slider = new Node();
    Pointer<Node> target = new Node();
    target->SetWorldTranslate(Vector3f(2, 0, 0));
    Pointer<IKJoint> joint = new IKJoint(slider.Get());
    joint->SetAllowTranslation(0, true);
    joint->SetTranslationDamping(0, c.damp);
    joint->SetTranslationLimits(0, -10.0f, c.max);
    std::vector<Pointer<IKGoal>> goals = {new IKGoal(target.Get(), slider.Get(), 1.0f)};
    joint->InitWorldTransform();
    float total = goals[0]->SquaredGap();
    EXPECT_TRUE(joint->TranslationStep(0, goals, total));
    EXPECT_FLOAT_EQ(slider->GetLocalTranslate().X, c.first_x);
    joint->RefreshWorldTransform();
    EXPECT_EQ(joint->TranslationStep(0, goals, total), c.second_accepted);
  }
}

TEST(IKJoint, GoalsWithoutWeightOrNodesTakeNoStep) {
  Pointer<Node> slider = new Node();
  Pointer<Node> target = new Node();
  target->SetWorldTranslate(Vector3f(2, 0, 0));
  Pointer<IKJoint> joint = new IKJoint(slider.Get());
  std::vector<Pointer<IKGoal>> goals = {new IKGoal(target.Get(), slider.Get(), 0.0f),
                                        new IKGoal(nullptr, slider.Get(), 1.0f), nullptr};
  float total = 4.0f;
  EXPECT_FALSE(joint->TranslationStep(0, goals, total));
  EXPECT_FALSE(joint->RotationStep(2, goals, total));
  Pointer<IKJoint> loose = new IKJoint();
  EXPECT_FALSE(loose->TranslationStep(0, goals, total));
  Pointer<IKController> ik = new IKController({loose, nullptr}, goals, 3, 1);
  EXPECT_FALSE(ik->Update(0.0f));
}

TEST_F(TwoJointArm, HoldsJointsAndGoalsByCountedReferences) {
  IKJoint* joint = m_joints[0].Get();
  IKGoal* goal = m_goal.Get();
  const int32_t joint_count = joint->GetReferenceCount();
  const int32_t goal_count = goal->GetReferenceCount();
  {
    Pointer<IKController> ik = MakeController(1);
    EXPECT_EQ(joint->GetReferenceCount(), joint_count + 1);
    EXPECT_EQ(goal->GetReferenceCount(), goal_count + 1);
  }
  EXPECT_EQ(joint->GetReferenceCount(), joint_count);
  EXPECT_EQ(goal->GetReferenceCount(), goal_count);
}

TEST_F(TwoJointArm, TextTreesAndRoundTrip) {
  m_joints[0]->SetRotationLimits(2, -1.0f, 1.0f);
  m_goal->SetWeight(0.5f);
  Pointer<IKController> ik = MakeController(4);
  std::unique_ptr<TextTree> tree = ik->BuildTextTree(true);
  EXPECT_STREQ(tree->GetString(3), "iterations = 4");
  EXPECT_STREQ(tree->GetString(4), "order = ROOT_TO_END");
  EXPECT_EQ(tree->GetChild(1)->GetChildCount(), 3);
  EXPECT_EQ(tree->GetChild(2)->GetChildCount(), 1);
  ik->SetOrder(2);
  EXPECT_EQ(ik->BuildTextTree(true)->GetStringCount(), 4);
  std::unique_ptr<TextTree> joint = m_joints[0]->BuildTextTree(true);
  EXPECT_STREQ(joint->GetString(5), "allow rot = ( false false true )");
  EXPECT_EQ(ik->GetMemorySize(), 124 + 4 * 4);
  zel_test::ExpectRoundTrip({ik.Get()});
}

// A slider that each accepted step takes a thousandth of the way to its target: after n
// passes it has 0.999^n of the way left, so where it stops tells how many passes ran.
float WayLeftAfter(int32_t iterations) {
  Pointer<Node> slider = new Node();
  Pointer<Node> target = new Node();
  target->SetWorldTranslate(Vector3f(1, 0, 0));
  Pointer<IKJoint> joint = new IKJoint(slider.Get());
  joint->SetAllowTranslation(0, true);
  joint->SetTranslationDamping(0, 0.001f);
  Pointer<IKController> ik = new IKController({joint}, {new IKGoal(target.Get(), slider.Get(), 1.0f)},
                                              iterations, IKController::ROOT_TO_END);
  ik->Update(0.0f);
  return 1.0f - slider->GetLocalTranslate().X;
}

TEST(IKController, RunsAtMostTheStatedNumberOfPassesAFrame) {
  EXPECT_NEAR(WayLeftAfter(10), std::pow(0.999f, 10.0f), 1e-4f);
  EXPECT_NEAR(WayLeftAfter(IKController::MAX_ITERATIONS),
              std::pow(0.999f, static_cast<float>(IKController::MAX_ITERATIONS)), 1e-3f);
  // A stored count far past it runs as many passes as the cap, and keeps its value.
  EXPECT_NEAR(WayLeftAfter(200000),
              std::pow(0.999f, static_cast<float>(IKController::MAX_ITERATIONS)), 1e-3f);
  Pointer<IKController> ik = new IKController({}, {}, 200000, IKController::ROOT_TO_END);
  EXPECT_EQ(ik->GetIterations(), 200000);
}

TEST(IKController, PassesAreBoundedByTheWorkOfEachPass) {
  // A pass steps every listed joint, and each step looks at every goal and refreshes the
  // joints after it: joints x (goals + joints) steps a pass, at most 2^22 an update.
  struct Row {
    int32_t joints, goals, iterations, passes;
  };
  const Row rows[] = {{1, 1, 1000, 1000},   {1, 1000, 1000, 1000}, {1000, 1000, 1000, 2},
                      {100, 100, 1000, 209}, {3000, 3000, 1000, 0}, {1000, 1000, 1, 1},
                      {0, 5, 1000, 1000}};
  Pointer<Node> slider = new Node();
  Pointer<Node> target = new Node();
  Pointer<IKJoint> joint = new IKJoint(slider.Get());
  joint->SetAllowTranslation(0, true);
  Pointer<IKGoal> goal = new IKGoal(target.Get(), slider.Get(), 1.0f);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.joints) + " joints, " + std::to_string(row.goals) +
                 " goals");
    Pointer<IKController> ik = new IKController(
        std::vector<Pointer<IKJoint>>(static_cast<size_t>(row.joints), joint),
        std::vector<Pointer<IKGoal>>(static_cast<size_t>(row.goals), goal), row.iterations,
        IKController::ROOT_TO_END);
    EXPECT_EQ(ik->GetPassLimit(), row.passes);
    const int64_t pass_steps = int64_t{row.joints} * (row.goals + row.joints);
    EXPECT_EQ(ik->GetPassSteps(), pass_steps);
    EXPECT_LE(row.passes * pass_steps, IKController::MAX_STEPS);
    // What an update does is counted in the frame's budget.
    FrameBudgetC::FrameC frame;
    ik->Update(0.0f);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), row.passes * pass_steps);
  }
}

TEST(IKController, SharesTheFramesStepsWithTheEffects) {
  // The slider takes two steps a pass: with 500 steps left in the frame it makes 250 passes.
  {
    FrameBudgetC::FrameC frame;
    FrameBudgetC::take(FrameBudgetC::STEPS, FrameBudgetC::FRAME_STEPS - 500);
    EXPECT_NEAR(WayLeftAfter(1000), std::pow(0.999f, 250.0f), 1e-4f);
    EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), FrameBudgetC::FRAME_STEPS);
  }
  // A whole frame's steps hold the thousand passes.
  FrameBudgetC::FrameC frame;
  EXPECT_NEAR(WayLeftAfter(1000), std::pow(0.999f, 1000.0f), 1e-3f);
  EXPECT_EQ(FrameBudgetC::get_used(FrameBudgetC::STEPS), 2000);
}

TEST_F(TwoJointArm, AJointWhoseControllerIsItsIKControllerIsFreedWithTheLoad) {
  // The shoulder runs the IK controller; the elbow's joint names that controller as its own,
  // and the controller holds the joint: a loop of counted links.
  Pointer<IKController> ik = MakeController(2);
  m_shoulder->SetControllers(ik.Get());
  ik->SetObject(m_shoulder.Get());
  ASSERT_TRUE(m_joints[1]->SetControllers(ik.Get()));
  const std::vector<uint8_t> bytes = zel_test::SaveObjects({m_shoulder.Get(), m_target.Get()});
  m_joints[1]->SetControllers(nullptr);

  Pointer<IKJoint> kept;
  {
    SceneStream stream;
    ASSERT_TRUE(zel_test::LoadBytes(stream, bytes));
    std::shared_ptr<LoadedObjects> loaded = stream.GetLoadedObjects();
    for (int32_t i = 0; i < loaded->GetCount(); ++i) {
      auto* joint = static_cast<IKJoint*>(Object::CastTo(loaded->Get(i), IKJoint::TYPE));
      if (joint && joint->GetControllers()) kept = joint;
    }
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(Object::DerivesFrom(kept->GetControllers(), IKController::TYPE));
  }
  // Kept here past its load, the joint is held by nothing else: its controller went.
  EXPECT_EQ(kept->GetReferenceCount(), 1);
  EXPECT_EQ(kept->GetControllers(), nullptr);
}

}  // namespace
}  // namespace zel
