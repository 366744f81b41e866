/*
 * Holds the settings for a blur made of many transformed copies and turns them into per-copy
 * samples. create_parameters builds an Enabled switch and six sub-groups, Time, Rotation, Move X,
 * Move Y, Scale X and Scale Y, each with a toggle, a frame count and how its value and alpha
 * change from frame to frame. Evaluate must run first: it reads every parameter at a time into
 * m_blur, m_time_step and m_groups, which GetSampleCount and GetSample only read. GetSampleCount
 * multiplies the frame counts, and GetSample splits a sample index into one frame per sub-group
 * and builds that copy's matrix, alpha and time.
 */
#include "plugins/image/blur_param_group.h"

#include <cmath>

#include "platform/system/crt_random.h"
#include "runtime/float_param.h"
#include "runtime/float_to_int.h"
#include "runtime/int_param.h"
#include "runtime/matrix2x3.h"
#include "runtime/tick_wrap.h"

namespace {

// Order of m_groups and FIRST_ID; GetSample counts frames with TIME slowest and SCALE_Y fastest.
enum SubGroupIndex : int { TIME, ROTATION, MOVE_X, MOVE_Y, SCALE_X, SCALE_Y };

// The first parameter id of each sub-group (its toggle).
constexpr int FIRST_ID[6] = {
    BlurParamGroup::PARAM_TIME,  BlurParamGroup::PARAM_ROTATION, BlurParamGroup::PARAM_MOVE_X,
    BlurParamGroup::PARAM_MOVE_Y, BlurParamGroup::PARAM_SCALE_X, BlurParamGroup::PARAM_SCALE_Y};

constexpr float RAND_SCALE = 1.0f / 32767.0f;
constexpr float DEGREES_TO_RADIANS_BLUR = 0.0055555557f * 3.1415926536f;

constexpr FixedParamGroup::ChunkSlot make_slot(int id) {
  // Parameter id i is stored under chunk key 0x2000 + i, so id 3 goes under 0x2003.
  return {id, 0x2000u + static_cast<uint32_t>(id)};
}

struct SlotTable {
  FixedParamGroup::ChunkSlot slots[BlurParamGroup::PARAM_COUNT];
  // A constexpr constructor lets SLOTS be filled at compile time.
  constexpr SlotTable() : slots() {
    for (int i = 0; i < BlurParamGroup::PARAM_COUNT; ++i) slots[i] = make_slot(i);
  }
};
constexpr SlotTable SLOTS;

// Labels for step-type values 0 to 4, added by index.
const char* const STEP_LABELS[5] = {"RANDOM", "LINEAR", "QUADRATIC", "KUBIC", "EXPONENTIAL"};

// Integer products as the 32-bit arithmetic they come from wraps them.
int32_t wrap_mul(int32_t a, int32_t b) {
  // The multiply is done unsigned so an overflowing product stays defined: it wraps modulo 2^32
  // before the cast back, so 65536 * 65536 gives 0.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// crt_rand scaled by 1/32767; it reaches 1 only where crt_rand returns 32767.
float random_unit() { return static_cast<float>(platform::crt_rand()) * RAND_SCALE; }

float power(float base, int exponent) { return std::pow(base, static_cast<float>(exponent)); }

}  // namespace

BlurParamGroup::BlurParamGroup()
    : FixedParamGroup(static_cast<EffectC*>(nullptr), SLOTS.slots, PARAM_COUNT) {
  set_name("Blur");
  create_parameters();
}

// The undo copy takes its parameters from source through the base class, so create_parameters is
// not run again.
BlurParamGroup::BlurParamGroup(BlurParamGroup* source)
    : FixedParamGroup(source, SLOTS.slots, PARAM_COUNT) {}

BlurParamGroup* BlurParamGroup::create(EffectC* parent) {
  auto* group = new BlurParamGroup();
  group->set_parent(parent);
  group->set_name("Blur");
  return group;
}

CoreObjectC* BlurParamGroup::create() { return new BlurParamGroup(); }
EditableC* BlurParamGroup::create_undo_copy() { return new BlurParamGroup(this); }

// Time's ids are literals and the other sub-groups count up from FIRST_ID. Evaluate reads each
// sub-group by offset from its first id, so the order in which parameters are added here must
// match those offsets.
void BlurParamGroup::create_parameters() {
  auto labelled = [this](const char* name, int value, int id, int max, int label_count,
                         const char* const* labels) {
    IntParamC* param = IntParamC::create(this, name, value, id, 2, true, 0, max, 1);
    for (int i = 0; i < label_count; ++i) param->add_label(i, labels[i]);
    add(param);
  };
  auto plain_int = [this](const char* name, int value, int id) {
    add(IntParamC::create(this, name, value, id, 1, true, 0, 0, 1));
  };
  auto real = [this](const char* name, float value, int id, int style, float min, float max,
                     float step) {
    add(FloatParamC::create(this, name, value, id, style, true, min, max, step));
  };
  const char* const false_true[2] = {"False", "True"};
  const char* const toggle[2] = {"Disabled", "Enabled"};

  labelled("Enabled", 0, PARAM_ENABLED, 1, 2, false_true);
  labelled("Time", 0, 1, 1, 2, toggle);
  plain_int("  Frames", 2, 2);
  plain_int("  Step", 160, 3);
  labelled("  Step Type", 0, 4, 4, 5, STEP_LABELS);
  real("  Alpha Step", 0.1f, 5, 1, 0.0f, 1.0f, 0.01f);
  labelled("  AlphaStep Type", 0, 6, 2, 5, STEP_LABELS);

  struct Range {
    const char* toggle_name;
    const char* start_name;
    const char* end_name;
    float start, end;
    int style;
    float step;
  };
  const Range ranges[5] = {
      {"Rotation", "  Start Angle", "  End Angle", -30.0f, 30.0f, 0x41, 5.0f},
      {"Move X", "  Start Range", "  End Range", -50.0f, 50.0f, 1, 5.0f},
      {"Move Y", "  Start Range", "  End Range", -50.0f, 50.0f, 1, 5.0f},
      {"Scale X", "  Start Scale", "  End Scale", 1.0f, 1.2f, 0x21, 0.01f},
      {"Scale Y", "  Start Scale", "  End Scale", 1.0f, 1.2f, 0x21, 5.0f},
  };
  // Each transform sub-group adds seven parameters, FIRST_ID[g + 1] to FIRST_ID[g + 1] + 6:
  // toggle, frames, start, end, step type, alpha step, alpha step type.
  for (int g = 0; g < 5; ++g) {
    const Range& r = ranges[g];
    const int id = FIRST_ID[g + 1];
    labelled(r.toggle_name, 0, id, 1, 2, toggle);
    plain_int("  Frames", 2, id + 1);
    real(r.start_name, r.start, id + 2, r.style, 0.0f, 0.0f, r.step);
    real(r.end_name, r.end, id + 3, r.style, 0.0f, 0.0f, r.step);
    labelled("  Step Type", 0, id + 4, 4, 5, STEP_LABELS);
    real("  Alpha Step", 0.1f, id + 5, 1, 0.0f, 1.0f, 0.01f);
    labelled("  AlphaStep Type", 0, id + 6, 4, 5, STEP_LABELS);
  }
}

void BlurParamGroup::Evaluate(int time) {
  m_blur = static_cast<uint8_t>(int_at(PARAM_ENABLED, time));
  for (int g = 0; g < 6; ++g) {
    SubGroup& group = m_groups[g];
    const int id = FIRST_ID[g];
    group.toggle = static_cast<uint8_t>(int_at(id, time));
    const int16_t frames = static_cast<int16_t>(int_at(id + 1, time));
    // A disabled sub-group counts as one frame, so it leaves the sample count unchanged and always
    // gets frame 0.
    group.frames = group.toggle != 0 ? frames : 1;
    // Time has no start or end; its third parameter is the tick step, so its later ids sit one
    // lower than the others'.
    if (g == TIME) {
      m_time_step = static_cast<int16_t>(int_at(id + 2, time));
      group.step_type = int_at(id + 3, time);
      group.alpha_step = float_at(id + 4, time);
      group.alpha_step_type = int_at(id + 5, time);
    } else {
      group.start = float_at(id + 2, time);
      group.end = float_at(id + 3, time);
      group.step_type = int_at(id + 4, time);
      group.alpha_step = float_at(id + 5, time);
      group.alpha_step_type = int_at(id + 6, time);
    }
  }
}

int BlurParamGroup::GetSampleCount() {
  // With blur off there is one sample, which GetSample returns as the identity matrix without
  // touching the colour.
  if (m_blur == 0) return 1;
  int32_t count = 1;
  // With Time at 2 frames, Rotation at 3 and the rest disabled, this gives 6 samples; a product
  // that wraps negative gives 0.
  for (const SubGroup& group : m_groups) count = wrap_mul(count, group.frames);
  return count < 0 ? 0 : count;
}

// i runs from 0 to frames - 1, so the end value is never reached. LINEAR from -30 to 30 over 2
// frames gives -30, then 0. EXPONENTIAL is s + (e - s) * 2^(i - f), so frame 0 of 2 already gives
// -15.
float BlurParamGroup::steady_step_value(int step_type, float start, float end, int frames,
                                        int i) {
  const float s = start;
  const float e = end;
  const float f = static_cast<float>(frames);
  const float fi = static_cast<float>(i);
  switch (step_type) {
    case LINEAR: return (e - s) / f * fi + s;
    case QUADRATIC: return fi * fi * ((e - s) / (f * f)) + s;
    case KUBIC: return fi * fi * fi * ((e - s) / (f * f * f)) + s;
    case EXPONENTIAL: return s + power(2.0f, i) * ((e - s) / power(2.0f, frames));
    default: return s;
  }
}

float BlurParamGroup::step_value(const SubGroup& group, int i) {
  // RANDOM ignores the frame and picks a new value between start and end on every call.
  if (group.step_type == RANDOM) return group.start + random_unit() * (group.end - group.start);
  return steady_step_value(group.step_type, group.start, group.end, group.frames, i);
}

// The alpha taken from frame i is a weight times alpha_step: LINEAR with 0.1 takes 0.2 at frame 2.
// RANDOM and EXPONENTIAL weights are non-zero at frame 0 too.
float BlurParamGroup::alpha_loss(const SubGroup& group, int i) {
  const float fi = static_cast<float>(i);
  float x = 0.0f;
  switch (group.alpha_step_type) {
    case RANDOM: x = random_unit(); break;
    case LINEAR: x = fi; break;
    case QUADRATIC: x = fi * fi; break;
    case KUBIC: x = fi * fi * fi; break;
    case EXPONENTIAL: x = power(2.0f, i); break;
    default: break;
  }
  return x * group.alpha_step;
}

bool BlurParamGroup::GetSample(int index, Matrix2x3C& matrix, ColorC& color, int& time) {
  matrix.set_identity();
  if (m_blur == 0) return true;

  // Split the index into frame numbers, Time slowest and Scale Y fastest, in 16-bit
  // signed values. A frame count of 0 leaves no samples (and nothing to divide by).
  int frame[6] = {};
  // For example, with Rotation at 3 frames and Move X at 2, index 5 passes through Scale Y to Move
  // Y unchanged. Move X takes 1 and leaves 2, Rotation takes 2 and leaves 0 for Time.
  int16_t rest = static_cast<int16_t>(index);
  for (int g = SCALE_Y; g > TIME; --g) {
    const int16_t frames = m_groups[g].frames;
    if (frames == 0) return false;
    frame[g] = static_cast<int16_t>(rest % frames);
    rest = static_cast<int16_t>(rest / frames);
  }
  frame[TIME] = rest;

  float alpha = 1.0f;
  const SubGroup& time_group = m_groups[TIME];
  if (time_group.toggle != 0) {
    const int32_t step = m_time_step;
    const int32_t i = frame[TIME];
    int32_t behind = 0;  // how many ticks this frame's time lies behind the effect's
    switch (time_group.step_type) {
      // The stepped types grow with the frame: a step of 160 puts frame 2 at 320 ticks for LINEAR
      // and 640 for QUADRATIC.
      case RANDOM: behind = platform::crt_rand() * step / 32767; break;
      case LINEAR: behind = wrap_mul(step, i); break;
      case QUADRATIC: behind = wrap_mul(step, wrap_mul(i, i)); break;
      case KUBIC: behind = wrap_mul(step, wrap_mul(wrap_mul(i, i), i)); break;
      case EXPONENTIAL: behind = float_to_int(std::pow(2.0, i) * step); break;
      default: break;
    }
    // time is an in/out argument, so each sample hands back its own moment.
    time = tick_difference(time, behind);
    // Time's loss opens the alpha; every enabled sub-group after it subtracts its own loss.
    alpha = 1.0f - alpha_loss(time_group, i);
  }

  const SubGroup& rotation = m_groups[ROTATION];
  if (rotation.toggle != 0) {
    const float angle = step_value(rotation, frame[ROTATION]);
    alpha -= alpha_loss(rotation, frame[ROTATION]);
    // Angles are in degrees, converted with π/180.
    matrix.set_rotation(angle * DEGREES_TO_RADIANS_BLUR);
  }

  float offset[2] = {0.0f, 0.0f};
  for (int g = MOVE_X; g <= MOVE_Y; ++g) {
    if (m_groups[g].toggle == 0) continue;
    offset[g - MOVE_X] = step_value(m_groups[g], frame[g]);
    alpha -= alpha_loss(m_groups[g], frame[g]);
  }
  // Translation is composed after rotation and scaling after translation; a pair with both toggles
  // off leaves the matrix as it was.
  if (m_groups[MOVE_X].toggle != 0 || m_groups[MOVE_Y].toggle != 0) {
    Matrix2x3C move;
    move.set_translation(Vector2C(offset[0], offset[1]));
    matrix = matrix * move;
  }

  float scale[2] = {1.0f, 1.0f};
  for (int g = SCALE_X; g <= SCALE_Y; ++g) {
    if (m_groups[g].toggle == 0) continue;
    scale[g - SCALE_X] = step_value(m_groups[g], frame[g]);
    alpha -= alpha_loss(m_groups[g], frame[g]);
  }
  if (m_groups[SCALE_X].toggle != 0 || m_groups[SCALE_Y].toggle != 0) {
    Matrix2x3C scaling;
    scaling.set_scale(Vector2C(scale[0], scale[1]));
    matrix = matrix * scaling;
  }

  color.a = alpha;
  // False once the losses use up the alpha. For example, four sub-groups with LINEAR 0.1 at frame
  // 3 each take 0.3, leaving 1 - 1.2.
  return alpha > 0.0f;
}
