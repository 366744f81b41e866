#pragma once

#include <cstdint>

#include "runtime/fixed_param_group.h"

class Matrix2x3C;

// The "Blur" group of the Extended Image effect: turns the image into a trail of samples,
// each drawn at an earlier time, turned, moved and scaled further and more transparent. Six
// sub-groups (Time, Rotation, Move X, Move Y, Scale X, Scale Y) each give a number of frames
// and the rules by which their value and their alpha grow with the frame number; the samples
// are all combinations of the sub-groups' frames.
class BlurParamGroup : public FixedParamGroup {
 public:
  static constexpr int PARAM_COUNT = 42;

  // The parameters by index (which is also their id): the blur's toggle, then each
  // sub-group's toggle followed by its frames, start (or step), end, step type, alpha step and
  // alpha step type. Time has no end.
  static constexpr int PARAM_ENABLED = 0;
  static constexpr int PARAM_TIME = 1;
  static constexpr int PARAM_ROTATION = 7;
  static constexpr int PARAM_MOVE_X = 14;
  static constexpr int PARAM_MOVE_Y = 21;
  static constexpr int PARAM_SCALE_X = 28;
  static constexpr int PARAM_SCALE_Y = 35;

  // Step types, the labels of every step-type parameter.
  enum StepType : int { RANDOM = 0, LINEAR = 1, QUADRATIC = 2, KUBIC = 3, EXPONENTIAL = 4 };

  BlurParamGroup();
  explicit BlurParamGroup(BlurParamGroup* source);
  ~BlurParamGroup() override = default;

  // A new group with its 42 parameters, named "Blur"; owned by the caller.
  static BlurParamGroup* create(EffectC* parent);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;

  // Reads every parameter at time into the cache.
  virtual void Evaluate(int time);
  // 1 without blur; otherwise the product of the six frame counts (wrapping as 32-bit
  // signed arithmetic does), 0 when that is negative.
  virtual int GetSampleCount();
  // The transform, alpha and time of sample index; false when the sample is not to be
  // drawn (its alpha reached 0). Draws from the C runtime's generator for random rules.
  virtual bool GetSample(int index, Matrix2x3C& matrix, ColorC& color, int& time);

  // The value of frame number i of a sub-group stepping from start to end over `frames` by a
  // rule that draws no random number (LINEAR to EXPONENTIAL); any other rule gives start.
  static float steady_step_value(int step_type, float start, float end, int frames, int i);

 private:
  struct SubGroup {
    uint8_t toggle = 0;
    int16_t frames = 1;
    float start = 0.0f;  // the Time sub-group keeps its step here
    float end = 0.0f;
    int step_type = 0;
    float alpha_step = 0.0f;
    int alpha_step_type = 0;
  };

  void create_parameters();
  // The sub-group's value for frame number i by its step rule.
  static float step_value(const SubGroup& group, int i);
  // What frame number i takes off the alpha by the sub-group's alpha rule.
  static float alpha_loss(const SubGroup& group, int i);

  uint8_t m_blur = 0;
  int16_t m_time_step = 0;
  // Time, Rotation, Move X, Move Y, Scale X, Scale Y.
  SubGroup m_groups[6];
};
