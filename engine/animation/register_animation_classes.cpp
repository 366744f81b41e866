/*
 * Calls the stream-factory registration of every animation controller and IK class from one place,
 * so that referring to each class here keeps it in the link and its key in the factory map. The
 * false results are ignored; the calls matter only for the entries they make.
 */
#include "engine/animation/register_animation_classes.h"

#include "engine/animation/color_rgb_vant_controller.h"
#include "engine/animation/euler_vant_controller.h"
#include "engine/animation/float_vant_controller.h"
#include "engine/animation/ik_controller.h"
#include "engine/animation/ik_goal.h"
#include "engine/animation/ik_joint.h"
#include "engine/animation/int_vant_controller.h"
#include "engine/animation/ivector3_vant_controller.h"
#include "engine/animation/keyframe_controller.h"
#include "engine/animation/morph_vant_controller.h"
#include "engine/animation/particle_controller.h"
#include "engine/animation/point_controller.h"
#include "engine/animation/quaternion_vant_controller.h"
#include "engine/animation/skin_controller.h"
#include "engine/animation/vant_controller.h"
#include "engine/animation/vector2_vant_controller.h"
#include "engine/animation/vector3_vant_controller.h"

namespace zel {

void RegisterAnimationClasses() {
  // Registering a key again only sets the same entry.
  VantController::RegisterStreamFactory();
  FloatVantController::RegisterStreamFactory();
  IntVantController::RegisterStreamFactory();
  Vector3VantController::RegisterStreamFactory();
  Vector2VantController::RegisterStreamFactory();
  ColorRGBVantController::RegisterStreamFactory();
  IVector3VantController::RegisterStreamFactory();
  // Enters "ZelQuaternionVantController", the same entry that class's header registers during
  // static initialisation.
  QuaternionVantController::RegisterStreamFactory();
  EulerVantController::RegisterStreamFactory();
  MorphVantController::RegisterStreamFactory();
  KeyframeController::RegisterStreamFactory();
  // Enters "ZelSkinController" with its stream-creation function.
  SkinController::RegisterStreamFactory();
  IKGoal::RegisterStreamFactory();
  IKJoint::RegisterStreamFactory();
  IKController::RegisterStreamFactory();
  PointController::RegisterStreamFactory();
  ParticleController::RegisterStreamFactory();
}

}  // namespace zel
