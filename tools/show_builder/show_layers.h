#pragma once

#include <initializer_list>
#include <vector>

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/image_quad.h"
#include "plugins/image/simple_image_effect.h"
#include "runtime/key_controller.h"
#include "runtime/float_key.h"

class EffectC;
class FileHandleC;
class ParamC;
class RenderStateEffect;
class UlkPlayerEffect;

// The layer effects of the show and their keyframes, timed in beats of the 120 bpm tune
// (one beat = 1024 ticks at 2048 ticks a second).
namespace show_layers {

constexpr int BEAT = 1024;
constexpr int SHOW_BEATS = 120;

// Group indices of the Extended Image effect; the Simple Image's two groups come first alike.
constexpr int GROUP_TRANSFORM = ExtendedImageEffect::GROUP_TRANSFORM;
constexpr int GROUP_ATTRIBUTES = ExtendedImageEffect::GROUP_ATTRIBUTES;
constexpr int GROUP_RENDER = ExtendedImageEffect::GROUP_RENDER;
constexpr int GROUP_BORDER = ExtendedImageEffect::GROUP_BORDER;
constexpr int GROUP_BLUR = ExtendedImageEffect::GROUP_BLUR;
static_assert(SimpleImageEffect::GROUP_TRANSFORM == GROUP_TRANSFORM &&
              SimpleImageEffect::GROUP_ATTRIBUTES == GROUP_ATTRIBUTES);

// Transform parameters by index; the Extended Image adds the four corner shifts.
constexpr int T_POSITION = TRANSFORM_POSITION;
constexpr int T_PIVOT = TRANSFORM_PIVOT;
constexpr int T_ROTATION = TRANSFORM_ROTATION;
constexpr int T_SCALE = TRANSFORM_SCALE;
constexpr int T_UL_SHIFT = ExtendedImageEffect::TRANSFORM_UL_SHIFT;

// One keyframe: time in beats, up to four values and the shape of the curve through it.
struct Key {
  double beat;
  float v[4];
  int flags = KEY_SMOOTH;
  float tension = 0.0f;
  float continuity = 0.0f;
  float bias = 0.0f;
  float ease_in = 0.0f;
  float ease_out = 0.0f;
};

int ticks(double beats);

// The parameter of the effect's group by index or by name; null when there is none.
ParamC* param_at(EffectC* effect, int group, int index);
ParamC* param_named(EffectC* effect, int group, const char* name);

// Set the value at time 0 when the parameter is of that kind; nothing otherwise.
void set_int(ParamC* p, int value);
void set_float(ParamC* p, float value);
void set_vector(ParamC* p, float x, float y);
void set_colour(ParamC* p, float r, float g, float b, float a);

// Turns the parameter into an animated one with the keys, then shapes each key: every key
// takes the flags, tension, continuity, bias and eases it is given, an int parameter's too.
// An int parameter's value is the curve's cut to a whole number, so between linear keys it
// counts through the whole numbers, and from a hold key it keeps the key's value.
void animate(ParamC* p, std::initializer_list<Key> keys, int end_ort = ORT_HOLD);

// The image source shows the frames one after another, each for step ticks, looping.
void flipbook(EffectC* effect, const std::vector<FileHandleC*>& frames, int start, int step);

ExtendedImageEffect* extended(FileHandleC* image, float x, float y);
SimpleImageEffect* simple(FileHandleC* image, float x, float y, float sx, float sy);
// A scene player showing the scene file over the whole 800 x 600 screen.
UlkPlayerEffect* scene_player(FileHandleC* scene);
// The scene player's exposed parameter of the group and name; null (and a warning) when its
// scene does not expose it. Counting the player's groups runs the bind pass of the scene
// change: the exposed groups follow the player's two own ones.
ParamC* exposed_param(UlkPlayerEffect* view, const char* group_name, const char* name);
// A Render State effect with the command and the state groups of the toggles given.
RenderStateEffect* render_state(int command, std::initializer_list<int> toggles);

}  // namespace show_layers
