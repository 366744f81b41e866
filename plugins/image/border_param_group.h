#pragma once

#include "runtime/fixed_param_group.h"

// The "Border" group of the Extended Image effect: an optional coloured frame behind the
// image, its width and four corner shifts. Evaluate() fills the cache the effect reads.
class BorderParamGroup : public FixedParamGroup {
 public:
  static constexpr int PARAM_COUNT = 7;

  BorderParamGroup();
  explicit BorderParamGroup(BorderParamGroup* source);
  ~BorderParamGroup() override = default;

  // A new group with its seven parameters, named "Border"; owned by the caller.
  static BorderParamGroup* create(EffectC* parent);

  CoreObjectC* create() override;
  EditableC* create_undo_copy() override;

  // Reads the parameters at time. While the border is disabled only the flag changes.
  virtual void Evaluate(int time);

  bool enabled = false;
  ColorC color{0.0f, 0.0f, 0.0f, 1.0f};
  int size = 0;
  // In the order of the effect's corners: bottom-left, bottom-right, top-right, top-left.
  Vector2C shifts[4];

 private:
  void create_parameters();
};
