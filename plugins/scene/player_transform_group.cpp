/*
 * Defines the Transform group's four parameters, their chunk ids, and typed readers whose
 * fallbacks equal the creation defaults. Those defaults are position (0,0), scale (1,1), time
 * shift 0 and time scale 1.
 */
#include "plugins/scene/player_transform_group.h"

#include "runtime/float_param.h"
#include "runtime/vector2_param.h"

namespace {

// Saving order and chunk id for each parameter. Load matches stored chunks to parameters only
// through these ids.
const PlayerParamGroup::ChunkSlot TRANSFORM_SLOTS[PlayerParamGroup::PARAMETER_COUNT] = {
    {PlayerTransformGroup::PARAM_POSITION, 0x2000},
    {PlayerTransformGroup::PARAM_SCALE, 0x3000},
    {PlayerTransformGroup::PARAM_TIME_SHIFT, 0x4000},
    {PlayerTransformGroup::PARAM_TIME_SCALE, 0x5000},
};

}  // namespace

PlayerTransformGroup::PlayerTransformGroup(EffectC* parent)
    : PlayerParamGroup(parent, TRANSFORM_SLOTS) {
  set_name("Transform");
  // Equal bounds leave the values unclamped.
  add(Vector2ParamC::create(this, "Position", Vector2C(0, 0), PARAM_POSITION, 0x81, true,
                                      Vector2C(0, 0), Vector2C(0, 0), 0.1f));
  add(Vector2ParamC::create(this, "Scale", Vector2C(1, 1), PARAM_SCALE,
                                                   0x21, true, Vector2C(0, 0), Vector2C(0, 0),
                                                   0.01f));
  add(FloatParamC::create(this, "Time Shift", 0.0f, PARAM_TIME_SHIFT,
                                                      1, true, 0.0f, 0.0f, 0.01f));
  add(FloatParamC::create(this, "Time Scale", 1.0f, PARAM_TIME_SCALE,
                                                      1, true, 0.0f, 0.0f, 0.01f));
}

// The undo copy keeps the same slot table, so its chunks match the normal group's.
PlayerTransformGroup::PlayerTransformGroup(PlayerTransformGroup* source)
    : PlayerParamGroup(source, TRANSFORM_SLOTS) {}

CoreObjectC* PlayerTransformGroup::create() { return new PlayerTransformGroup(); }

EditableC* PlayerTransformGroup::create_undo_copy() { return new PlayerTransformGroup(this); }

Vector2C PlayerTransformGroup::GetPosition(int time) {
  return vector2_at(PARAM_POSITION, time, Vector2C(0, 0));
}

Vector2C PlayerTransformGroup::GetScale(int time) {
  return vector2_at(PARAM_SCALE, time, Vector2C(1, 1));
}

// The fallbacks 0 and 1 equal the defaults given at creation.
float PlayerTransformGroup::GetTimeShift(int time) {
  return float_at(PARAM_TIME_SHIFT, time, 0.0f);
}

float PlayerTransformGroup::GetTimeScale(int time) {
  return float_at(PARAM_TIME_SCALE, time, 1.0f);
}
