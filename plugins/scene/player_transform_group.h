#pragma once

#include "plugins/scene/player_param_group.h"
#include "runtime/vector2.h"

// The scene player's "Transform" group: where the layer sits ("Position", "Scale") and how
// layer time maps to scene time ("Time Shift", "Time Scale").
class PlayerTransformGroup : public PlayerParamGroup {
 public:
  static constexpr int PARAM_POSITION = 0;
  static constexpr int PARAM_SCALE = 1;
  static constexpr int PARAM_TIME_SHIFT = 2;
  static constexpr int PARAM_TIME_SCALE = 3;

  // A normal group with its four parameters.
  explicit PlayerTransformGroup(EffectC* parent = nullptr);
  // An undo copy: no parameters of its own.
  explicit PlayerTransformGroup(PlayerTransformGroup* source);
  ~PlayerTransformGroup() override = default;

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;

  Vector2C GetPosition(int time);
  Vector2C GetScale(int time);
  float GetTimeShift(int time);
  float GetTimeScale(int time);
};
