/*
 * Builds the show's layer effects and keys their parameters. Small helpers find a parameter by
 * group and index or by name, set its value at time 0 only when its type matches, or key it at
 * ticks rounded from beats. The effect makers create image, scene player and render state effects
 * with their first values already set through those helpers. Every setter, animate and flipbook do
 * nothing on a null parameter, so a failed lookup leaves the effect unchanged.
 */
#include "tools/show_builder/show_layers.h"

#include <cstdio>
#include <string>

#include "plugins/image/extended_image_effect.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/image/state_param_group.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "runtime/color_param.h"
#include "runtime/effect.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/int_param.h"
#include "runtime/key.h"
#include "runtime/param_group.h"
#include "runtime/vector2_param.h"

namespace show_layers {

// Rounds to the nearest tick by adding a half before the cut: 0.3 beats is 307.2 + 0.5 = 307.7,
// giving 307.
int ticks(double beats) { return static_cast<int>(beats * BEAT + 0.5); }

ParamC* param_at(EffectC* effect, int group, int index) {
  ParamGroupC* g = effect->get_param_group(group);
  return g != nullptr ? g->get_parameter(index) : nullptr;
}

// A linear search by exact name in which the first match wins; a missing group or name gives null.
ParamC* param_named(EffectC* effect, int group, const char* name) {
  ParamGroupC* g = effect->get_param_group(group);
  for (int i = 0; g != nullptr && i < g->get_parameter_count(); ++i) {
    ParamC* p = g->get_parameter(i);
    if (p != nullptr && std::string(p->get_name()) == name) return p;
  }
  return nullptr;
}

// A parameter of another type is left alone, so a wrong index sets nothing rather than writing
// into the wrong kind of parameter.
void set_int(ParamC* p, int value) {
  if (p != nullptr && p->get_type() == PARAM_TYPE_INT) static_cast<IntParamC*>(p)->set_val(0, value);
}
void set_float(ParamC* p, float value) {
  if (p != nullptr && p->get_type() == PARAM_TYPE_FLOAT) static_cast<FloatParamC*>(p)->set_val(0, value);
}
void set_vector(ParamC* p, float x, float y) {
  if (p != nullptr && p->get_type() == PARAM_TYPE_VECTOR2) {
    static_cast<Vector2ParamC*>(p)->set_val(0, Vector2C(x, y));
  }
}
void set_colour(ParamC* p, float r, float g, float b, float a) {
  if (p != nullptr && p->get_type() == PARAM_TYPE_COLOR) {
    static_cast<ColorParamC*>(p)->set_val(0, ColorC(r, g, b, a));
  }
}

// Turns the parameter into an animated one with the keys, then shapes each key.
void animate(ParamC* p, std::initializer_list<Key> keys, int end_ort) {
  if (p == nullptr) return;
  p->add_flags(PARAM_ANIMATED);
  // Every value is set in this first pass, so each key exists before the second pass looks it up
  // by its tick.
  for (const Key& key : keys) {
    const int t = ticks(key.beat);
    switch (p->get_type()) {
      case PARAM_TYPE_FLOAT: static_cast<FloatParamC*>(p)->set_val(t, key.v[0]); break;
      // The float is cut toward zero, so 2.9 keys the value 2.
      case PARAM_TYPE_INT: static_cast<IntParamC*>(p)->set_val(t, static_cast<int>(key.v[0])); break;
      case PARAM_TYPE_VECTOR2:
        static_cast<Vector2ParamC*>(p)->set_val(t, Vector2C(key.v[0], key.v[1]));
        break;
      case PARAM_TYPE_COLOR:
        static_cast<ColorParamC*>(p)->set_val(t, ColorC(key.v[0], key.v[1], key.v[2], key.v[3]));
        break;
      default: break;
    }
  }
  // Each key is found again at the same rounded tick it was set at; a key the controller does not
  // give back as a FloatKeyC keeps its default shape.
  KeyControllerC* controller = p->get_controller();
  if (controller == nullptr) return;
  for (const Key& key : keys) {
    FloatKeyC* k = FloatKeyC::cast(controller->get_key_at_time(ticks(key.beat)));
    if (k == nullptr) continue;
    k->set_flags(key.flags);
    k->set_tension(key.tension);
    k->set_continuity(key.continuity);
    k->set_bias(key.bias);
    k->set_ease_in(key.ease_in);
    k->set_ease_out(key.ease_out);
  }
  // The end behaviour and prepare run on every call, after all keys are shaped; calling with one
  // key at a time, as sparks_scene does, prepares the controller again each time and resets the
  // end behaviour to the given or default one.
  controller->set_end_ort(end_ort);
  controller->prepare();
}

// The image source shows the frames one after another, each for step ticks, looping.
void flipbook(EffectC* effect, const std::vector<FileHandleC*>& frames, int start, int step) {
  // Index 1 of the attributes group is taken as the image source; a parameter that is not a file,
  // or no frames, leaves the effect untouched.
  ParamC* p = param_at(effect, GROUP_ATTRIBUTES, 1);
  if (p == nullptr || p->get_type() != PARAM_TYPE_FILE || frames.empty()) return;
  auto* source = static_cast<FileParamC*>(p);
  source->add_flags(PARAM_ANIMATED);
  // A repeat spans the first key to the last: the first frame again one step after the last
  // gives the last frame its step, and the loop leads from it to the first frame.
  const int count = static_cast<int>(frames.size());
  // With 3 frames, start 0 and step 100 the keys are 0, 100, 200 and 300 holding frames 0, 1, 2
  // and 0 again.
  for (int i = 0; i <= count; ++i) source->set_file(start + i * step, frames[i % count]);
  if (source->get_controller() != nullptr) source->get_controller()->set_end_ort(ORT_REPEAT);
}

ExtendedImageEffect* extended(FileHandleC* image, float x, float y) {
  auto* effect = new ExtendedImageEffect();
  if (image != nullptr) effect->set_default_file(0, image);
  set_vector(param_at(effect, GROUP_TRANSFORM, T_POSITION), x, y);
  // Rotations and corner shifts may turn the quad over; draw both faces.
  set_int(param_named(effect, GROUP_RENDER, "CullFace"), 0);
  return effect;
}

SimpleImageEffect* simple(FileHandleC* image, float x, float y, float sx, float sy) {
  auto* effect = new SimpleImageEffect();
  if (image != nullptr) effect->set_default_file(0, image);
  set_vector(param_at(effect, GROUP_TRANSFORM, T_POSITION), x, y);
  set_vector(param_at(effect, GROUP_TRANSFORM, T_SCALE), sx, sy);
  return effect;
}

UlkPlayerEffect* scene_player(FileHandleC* scene) {
  auto* view = new UlkPlayerEffect();
  view->set_default_file(0, scene);
  // Groups 0 and 1 are the player's own transform and attributes; the position is half the size,
  // the screen's centre.
  set_vector(param_at(view, 0, PlayerTransformGroup::PARAM_POSITION), 400, 300);
  set_vector(param_at(view, 1, PlayerAttributesGroup::PARAM_SIZE), 800, 600);
  return view;
}

ParamC* exposed_param(UlkPlayerEffect* view, const char* group_name, const char* name) {
  // The first group of that name holding the parameter wins; a later group of the same name is
  // searched only when an earlier one lacks it.
  for (int g = 2; g < view->get_param_group_count(); ++g) {
    ParamGroupC* group = view->get_param_group(g);
    if (group != nullptr && group->get_name() != nullptr &&
        std::string(group->get_name()) == group_name) {
      if (ParamC* found = param_named(view, g, name)) return found;
    }
  }
  std::fprintf(stderr, "show builder: the scene does not expose %s %s\n", group_name, name);
  return nullptr;
}

// A Render State effect with the command and the state groups of the toggles given.
RenderStateEffect* render_state(int command, std::initializer_list<int> toggles) {
  auto* effect = new RenderStateEffect();
  // Parameter 0 of the commands group holds the command; a toggle id the group does not have gives
  // null, which set_int skips.
  set_int(effect->get_commands_group()->get_parameter(0), command);
  for (int id : toggles) set_int(effect->get_commands_group()->find_parameter(id), 1);
  return effect;
}


}  // namespace show_layers
