/*
 * Builds the Border group's seven parameters and reads them back each frame. SLOTS ties each
 * parameter id to the chunk id it is stored under. Evaluate copies the values into the public
 * fields that the Extended Image effect reads, and reorders the corner shifts into the effect's
 * corner order on the way.
 */
#include "plugins/image/border_param_group.h"

#include "runtime/color_param.h"
#include "runtime/int_param.h"
#include "runtime/vector2_param.h"

namespace {

// These are the parameter ids, in the order create_parameters adds them. The loop reaches each
// shift as UL_SHIFT + i, so the four shifts must stay consecutive and in UL, UR, BR, BL order to
// match the names array.
enum : int { BORDER, COLOR, SIZE, UL_SHIFT, UR_SHIFT, BR_SHIFT, BL_SHIFT };

// The shift chunks run in UL, UR, BL, BR order, so BR_SHIFT (id 5) is saved under 0x8003 and
// BL_SHIFT (id 6) under 0x8002.
constexpr FixedParamGroup::ChunkSlot SLOTS[] = {
    {BORDER, 0x5000},   {COLOR, 0x3000},    {SIZE, 0x7000},     {UL_SHIFT, 0x8000},
    {UR_SHIFT, 0x8001}, {BL_SHIFT, 0x8002}, {BR_SHIFT, 0x8003},
};
constexpr int SLOT_COUNT = sizeof(SLOTS) / sizeof(SLOTS[0]);

}  // namespace

BorderParamGroup::BorderParamGroup() : FixedParamGroup(static_cast<EffectC*>(nullptr), SLOTS, SLOT_COUNT) {
  set_name("Border");
  create_parameters();
}

BorderParamGroup::BorderParamGroup(BorderParamGroup* source)
    : FixedParamGroup(source, SLOTS, SLOT_COUNT) {}

BorderParamGroup* BorderParamGroup::create(EffectC* parent) {
  auto* group = new BorderParamGroup();
  group->set_parent(parent);
  group->set_name("Border");
  return group;
}

CoreObjectC* BorderParamGroup::create() { return new BorderParamGroup(); }
EditableC* BorderParamGroup::create_undo_copy() { return new BorderParamGroup(this); }

void BorderParamGroup::create_parameters() {
  IntParamC* border = IntParamC::create(this, "Border", 0, BORDER, 2, true, 0, 1, 1);
  border->add_label(0, "Disabled");
  border->add_label(1, "Enabled");
  add(border);
  add(ColorParamC::create(this, "Color", ColorC(0, 0, 0, 1), COLOR, 0x10, true));
  add(IntParamC::create(this, "Size", 2, SIZE, 1, true, 0, 10000, 1));
  const Vector2C none(0, 0);
  const char* names[4] = {"UL Shift", "UR Shift", "BR Shift", "BL Shift"};
  for (int i = 0; i < 4; ++i) {
    add(Vector2ParamC::create(this, names[i], none, UL_SHIFT + i, 1, true, none, none, 1.0f));
  }
}

void BorderParamGroup::Evaluate(int time) {
  // Any nonzero value enables the border. While it is disabled, colour, size and shifts keep the
  // values of the last enabled frame.
  enabled = int_at(BORDER, time) != 0;
  if (!enabled) return;
  color = color_at(COLOR, time, color);
  size = int_at(SIZE, time, size);
  // The shifts are stored in the effect's corner order, bottom-left first, so that do_frame can
  // add shifts[j] to corner j directly.
  shifts[3] = vector2_at(UL_SHIFT, time);
  shifts[2] = vector2_at(UR_SHIFT, time);
  shifts[0] = vector2_at(BL_SHIFT, time);
  shifts[1] = vector2_at(BR_SHIFT, time);
}
