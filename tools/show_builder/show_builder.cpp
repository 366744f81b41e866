// sorvante_show_builder OUTPUT.dmo SECONDS: writes the show the demo embeds. A minute cut to
// the beats of the 120 bpm tune (one beat = 1024 ticks at 2048 ticks a second): Extended
// and Simple Image layers with keyframed transforms, corner shifts, borders, render groups
// and blur trails, Render State layers around them, the blur module's Blur Effect, two
// nested compositions (a Scene Effect and a Scene to Image importer feeding an image
// layer) and a 3D scene built here with the engine's classes, shown by a scene player layer. Every picture is made here from formulas and stored as PNG, JPEG or JPEG-2000.
//
// Three calm stretches show one full-screen picture of one colour, so tests can look at the
// screen at known times: red for beats 0-8, green for beats 40-48, blue for beats 96-104.
// A show shorter than 60 seconds is cut at its length.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugins/blur/blur_effect.h"
#include "plugins/image/extended_image_effect.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/image/state_param_group.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "runtime/chunk_reader.h"
#include "runtime/color_param.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/float_key.h"
#include "runtime/float_param.h"
#include "runtime/importable.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "runtime/layer.h"
#include "runtime/param_group.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/vector2_param.h"
#include "tools/show_builder/machine_scene.h"
#include "tools/show_builder/show_document.h"

namespace {

using show_pictures::Picture;

constexpr int BEAT = 1024;
constexpr int SHOW_BEATS = 120;

// Group indices of the Extended Image effect.
constexpr int GROUP_TRANSFORM = 0;
constexpr int GROUP_ATTRIBUTES = 1;
constexpr int GROUP_RENDER = 2;
constexpr int GROUP_BORDER = 3;
constexpr int GROUP_BLUR = 4;

// Transform parameters by index; the Extended Image adds the four corner shifts.
constexpr int T_POSITION = 0;
constexpr int T_ROTATION = 2;
constexpr int T_SCALE = 3;
constexpr int T_UL_SHIFT = 4;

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

int ticks(double beats) { return static_cast<int>(beats * BEAT + 0.5); }

ParamC* param_at(EffectC* effect, int group, int index) {
  ParamGroupC* g = effect->get_param_group(group);
  return g != nullptr ? g->get_parameter(index) : nullptr;
}

ParamC* param_named(EffectC* effect, int group, const char* name) {
  ParamGroupC* g = effect->get_param_group(group);
  for (int i = 0; g != nullptr && i < g->get_parameter_count(); ++i) {
    ParamC* p = g->get_parameter(i);
    if (p != nullptr && std::string(p->get_name()) == name) return p;
  }
  return nullptr;
}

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
void animate(ParamC* p, std::initializer_list<Key> keys, int end_ort = ORT_HOLD) {
  if (p == nullptr) return;
  p->add_flags(PARAM_ANIMATED);
  for (const Key& key : keys) {
    const int t = ticks(key.beat);
    switch (p->get_type()) {
      case PARAM_TYPE_FLOAT: static_cast<FloatParamC*>(p)->set_val(t, key.v[0]); break;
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
  KeyControllerC* controller = p->get_controller();
  if (controller == nullptr) return;
  for (const Key& key : keys) {
    FloatKeyC* k = FloatKeyC::cast(controller->get_key_at_time(ticks(key.beat)));
    if (k == nullptr) continue;
    if (p->get_type() != PARAM_TYPE_INT) k->set_flags(key.flags);
    k->set_tension(key.tension);
    k->set_continuity(key.continuity);
    k->set_bias(key.bias);
    k->set_ease_in(key.ease_in);
    k->set_ease_out(key.ease_out);
  }
  controller->set_end_ort(end_ort);
  controller->prepare();
}

// The image source shows the frames one after another, each for step ticks, looping.
void flipbook(EffectC* effect, const std::vector<FileHandleC*>& frames, int start, int step) {
  ParamC* p = param_at(effect, GROUP_ATTRIBUTES, 1);
  if (p == nullptr || p->get_type() != PARAM_TYPE_FILE || frames.empty()) return;
  auto* source = static_cast<FileParamC*>(p);
  source->add_flags(PARAM_ANIMATED);
  for (size_t i = 0; i < frames.size(); ++i) {
    source->set_file(start + static_cast<int>(i) * step, frames[i]);
  }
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

// A Render State effect with the command and the state groups of the toggles given.
RenderStateEffect* render_state(int command, std::initializer_list<int> toggles) {
  auto* effect = new RenderStateEffect();
  set_int(effect->get_commands_group()->get_parameter(0), command);
  for (int id : toggles) set_int(effect->get_commands_group()->find_parameter(id), 1);
  return effect;
}

struct Media {
  FileHandleC* calm_red = nullptr;
  FileHandleC* calm_green = nullptr;
  FileHandleC* calm_blue = nullptr;
  FileHandleC* black = nullptr;
  FileHandleC* deep = nullptr;
  std::vector<FileHandleC*> backgrounds;
  std::vector<FileHandleC*> plasma;
  std::vector<FileHandleC*> rings;
  std::vector<FileHandleC*> tiles;
  std::vector<FileHandleC*> sprites;
};

Media make_media(ShowDocumentC& doc) {
  Media m;
  doc.begin_folder("calm");
  m.calm_red = doc.add_png("calm_red.png", show_pictures::solid(64, 64, 200, 40, 40));
  m.calm_green = doc.add_png("calm_green.png", show_pictures::solid(64, 64, 40, 180, 60));
  m.calm_blue = doc.add_png("calm_blue.png", show_pictures::solid(64, 64, 30, 60, 200));
  m.black = doc.add_png("black.png", show_pictures::solid(16, 16, 0, 0, 0));
  m.deep = doc.add_png("deep.png", show_pictures::solid(16, 16, 16, 24, 48));

  doc.begin_folder("backgrounds");
  const uint8_t dusk[3] = {20, 10, 60}, amber[3] = {230, 140, 40};
  const uint8_t sea[3] = {0, 40, 80}, mint[3] = {120, 230, 200};
  const uint8_t wine[3] = {80, 0, 40}, gold[3] = {250, 220, 120};
  m.backgrounds.push_back(doc.add_png("dusk.png", show_pictures::gradient(256, 256, dusk, amber)));
  m.backgrounds.push_back(doc.add_png("sea.png", show_pictures::gradient(256, 256, sea, mint)));
  m.backgrounds.push_back(doc.add_jpeg("wine.jpg", show_pictures::gradient(256, 256, wine, gold), 90));
  m.backgrounds.push_back(doc.add_jpeg("night.jpg", show_pictures::gradient(256, 256, sea, dusk), 85));
  m.backgrounds.push_back(doc.add_j2k("ember.jp2", show_pictures::gradient(128, 128, wine, amber), true));
  m.backgrounds.push_back(doc.add_j2k("glass.j2k", show_pictures::gradient(128, 128, mint, dusk), false));

  doc.begin_folder("plasma");
  for (int i = 0; i < 48; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "plasma_%02d.png", i);
    m.plasma.push_back(doc.add_png(name, show_pictures::plasma(64, 64, i * 6.2831853 / 48.0)));
  }
  doc.begin_folder("rings");
  for (int i = 0; i < 32; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "rings_%02d.jpg", i);
    m.rings.push_back(doc.add_jpeg(name, show_pictures::rings(64, 64, i / 32.0, i * 11), 88));
  }
  doc.begin_folder("tiles");
  for (int i = 0; i < 36; ++i) {
    char name[32];
    const bool jp2 = i % 2 == 0;
    std::snprintf(name, sizeof name, jp2 ? "tile_%02d.jp2" : "tile_%02d.j2k", i);
    m.tiles.push_back(doc.add_j2k(name, show_pictures::checkers(32, 32, 4 + i % 3 * 4, i * 10), jp2));
  }
  doc.begin_folder("sprites");
  for (int i = 0; i < 16; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sprite_%02d.png", i);
    m.sprites.push_back(doc.add_png(name, i % 2 == 0 ? show_pictures::rings(32, 32, i / 16.0, i * 22)
                                                     : show_pictures::checkers(32, 32, 8, i * 22)));
  }
  return m;
}

// Beats 0-8: red, calm.
void calm(ShowDocumentC& doc, FileHandleC* image, const char* name, double from, double to) {
  doc.add_layer(name, simple(image, 400, 300, 14.0f, 11.0f), ticks(from), ticks(to));
}

// Beats 8-24: a gradient, a spinning plasma with a border and shifting corners.
void opening(ShowDocumentC& doc, const Media& m) {
  const int from = ticks(8), to = ticks(24);
  doc.add_layer("Dusk", simple(m.backgrounds[0], 400, 300, 3.3f, 2.5f), from, to);

  ExtendedImageEffect* plasma = extended(nullptr, 400, 300);
  flipbook(plasma, m.plasma, from, 128);
  animate(param_at(plasma, GROUP_TRANSFORM, T_ROTATION),
          {{8, {0}}, {12, {90}, KEY_SMOOTH, 0.5f}, {16, {180}, KEY_SMOOTH, -0.3f, 0.2f, 0.4f},
           {20, {300}, KEY_SMOOTH, 0, -0.5f}, {24, {360}}});
  animate(param_at(plasma, GROUP_TRANSFORM, T_SCALE),
          {{8, {0.5f, 0.5f}, KEY_SMOOTH, 0, 0, 0, 0, 1.0f},
           {12, {4.0f, 4.0f}, KEY_SMOOTH, 0, 0, 0, 1.0f, 0.5f},
           {16, {3.0f, 5.0f}}, {20, {5.0f, 3.0f}, KEY_LINEAR}, {24, {4.0f, 4.0f}}});
  for (int c = 0; c < 4; ++c) {
    const float s = c % 2 == 0 ? 20.0f : -20.0f;
    animate(param_at(plasma, GROUP_TRANSFORM, T_UL_SHIFT + c),
            {{8, {0, 0}}, {12.0 + c, {s, -s}, KEY_SMOOTH, 0.2f}, {18, {-s, s}}, {24, {0, 0}}});
  }
  ParamGroupC* border = plasma->get_param_group(GROUP_BORDER);
  set_int(border->get_parameter(0), 1);
  set_int(border->get_parameter(2), 6);
  animate(border->get_parameter(1),
          {{8, {1, 1, 1, 1}}, {16, {1, 0.6f, 0.1f, 1}}, {24, {0.2f, 0.4f, 1, 1}}});
  for (int c = 0; c < 4; ++c) set_vector(border->get_parameter(3 + c), c < 2 ? 4.0f : -4.0f, 4.0f);
  doc.add_layer("Plasma", plasma, from, to);

  // Beat accents: sprites popping on each beat of the second half.
  for (int i = 0; i < 8; ++i) {
    const double beat = 16 + i;
    SimpleImageEffect* sprite = simple(m.sprites[i], 100.0f + i * 85.0f, 80.0f + (i % 2) * 440.0f, 2, 2);
    animate(param_at(sprite, GROUP_TRANSFORM, T_SCALE),
            {{beat, {3, 3}, KEY_LINEAR}, {beat + 1, {0.5f, 0.5f}, KEY_LINEAR}});
    doc.add_layer("Accent", sprite, ticks(beat), ticks(beat + 1));
  }
}

// Beats 24-40: rings with a blur trail, tiles through render states, the Blur Effect.
void trails(ShowDocumentC& doc, const Media& m) {
  const int from = ticks(24), to = ticks(40);
  doc.add_layer("Sea", simple(m.backgrounds[1], 400, 300, 3.3f, 2.5f), from, to);

  // Tiles drawn additively between a Push+Set and a Pop of the render state.
  doc.add_layer("State pop", render_state(RenderStateEffect::COMMAND_POP, {}), from, to);
  for (int i = 0; i < 12; ++i) {
    SimpleImageEffect* tile = simple(m.tiles[i], 0, 0, 2, 2);
    const float y = 100.0f + (i % 4) * 130.0f;
    const double start = 24 + (i / 4) * 2;
    animate(param_at(tile, GROUP_TRANSFORM, T_POSITION),
            {{start, {-40, y}, KEY_LINEAR}, {start + 8, {840, y}, KEY_LINEAR}}, ORT_HOLD);
    animate(param_at(tile, GROUP_TRANSFORM, T_ROTATION), {{start, {0}}, {start + 8, {720}}});
    doc.add_layer("Tile", tile, ticks(start), ticks(start + 8));
  }
  RenderStateEffect* additive = render_state(RenderStateEffect::COMMAND_PUSH_SET, {2});
  doc.add_layer("State push", additive, from, to);

  ExtendedImageEffect* rings = extended(nullptr, 400, 300);
  flipbook(rings, m.rings, from, 128);
  set_vector(param_at(rings, GROUP_TRANSFORM, T_SCALE), 3, 3);
  animate(param_at(rings, GROUP_TRANSFORM, T_POSITION),
          {{24, {150, 300}}, {28, {650, 200}, KEY_SMOOTH, 0, 0.5f, 0.5f},
           {32, {400, 450}, KEY_SMOOTH, 0.7f}, {36, {200, 200}}, {40, {400, 300}}});
  animate(param_at(rings, GROUP_TRANSFORM, T_ROTATION), {{24, {0}}, {40, {-720}}});
  ParamGroupC* blur = rings->get_param_group(GROUP_BLUR);
  set_int(blur->get_parameter(0), 1);
  set_int(blur->get_parameter(1), 1);   // Time: earlier frames
  set_int(blur->get_parameter(2), 6);
  set_int(blur->get_parameter(3), 80);
  set_float(blur->get_parameter(5), 0.15f);
  set_int(blur->get_parameter(7), 1);   // Rotation
  set_int(blur->get_parameter(8), 3);
  set_float(blur->get_parameter(9), -15);
  set_float(blur->get_parameter(10), 15);
  set_int(blur->get_parameter(11), 2);  // quadratic
  ParamGroupC* render = rings->get_param_group(GROUP_RENDER);
  set_int(param_named(rings, GROUP_RENDER, "Blending"), 1);
  set_int(param_named(rings, GROUP_RENDER, "Src Blend Factor"), 5);
  set_int(param_named(rings, GROUP_RENDER, "Dst Blend Factor"), 1);
  (void)render;
  doc.add_layer("Rings", rings, from, to);

  // The blur module softens the lower half on the off-beats.
  auto* soft = new BlurEffect();
  set_vector(param_at(soft, BlurEffect::GROUP_TRANSFORM, BlurEffect::PARAM_POSITION), 0, 150);
  set_vector(param_at(soft, BlurEffect::GROUP_TRANSFORM, BlurEffect::PARAM_SCALE), 1.0f, 0.5f);
  animate(param_at(soft, BlurEffect::GROUP_ATTRIBUTES, BlurEffect::PARAM_SIZE),
          {{24, {0}}, {32, {12}}, {40, {4}}});
  set_int(param_at(soft, BlurEffect::GROUP_ATTRIBUTES, BlurEffect::PARAM_DIRECTION),
          BlurEffect::DIRECTION_BOTH);
  doc.add_layer("Soft", soft, from, to);
}

// A nested composition: its own background and layers of the main file list.
FileHandleC* nested_scene(ShowDocumentC& doc, const Media& m, int width, int height,
                          const ColorC& background, bool spin) {
  auto* importer = new SceneImportC();
  importer->create_file(0);
  SceneC* scene = importer->get_scene();
  scene->set_size(width, height);
  scene->set_timing(120, 4, 2, 4);
  scene->set_length(ticks(SHOW_BEATS));
  *scene->get_colour() = background;
  std::vector<LayerC*> layers;
  const int end = ticks(SHOW_BEATS);
  ShowDocumentC::add_nested_layer(scene, layers, "Backdrop",
                                  simple(m.backgrounds[spin ? 4 : 5], width / 2.0f, height / 2.0f,
                                         width / 100.0f, height / 100.0f),
                                  0, end);
  for (int i = 0; i < 4; ++i) {
    ExtendedImageEffect* spark = extended(nullptr, width * (0.2f + 0.2f * i), height / 2.0f);
    flipbook(spark, spin ? m.rings : m.plasma, 0, 96 + 32 * i);
    set_vector(param_at(spark, GROUP_TRANSFORM, T_SCALE), 1.2f, 1.2f);
    animate(param_at(spark, GROUP_TRANSFORM, T_ROTATION),
            {{0, {0}}, {8, {spin ? 360.0f : -360.0f}}}, ORT_REPEAT);
    ShowDocumentC::add_nested_layer(scene, layers, "Spark", spark, 0, end);
  }
  ShowDocumentC::finish_nested(scene, layers);
  return doc.add_importable(importer);
}

// Beats 48-64: the two nested compositions.
void nesting(ShowDocumentC& doc, const Media& m, FileHandleC* left, FileHandleC* to_image) {
  const int from = ticks(48), to = ticks(64);
  doc.add_layer("Night", simple(m.backgrounds[3], 400, 300, 3.3f, 2.5f), from, to);

  auto* inset = new SceneEffectC();
  inset->set_default_file(0, left);
  inset->clear_layout()->set_val(0, 1);
  animate(inset->position(), {{48, {200, 300}}, {51, {250, 260}, KEY_SMOOTH, 0, 0, 0, 0.5f, 0.5f},
                              {59, {300, 340}}, {64, {200, 300}}});
  animate(inset->scale(), {{48, {0.1f, 0.1f}}, {51, {0.8f, 0.8f}}, {61, {0.8f, 0.8f}},
                           {64, {0.2f, 0.2f}}});
  doc.add_layer("Inset", inset, from, to);

  ExtendedImageEffect* card = extended(to_image, 560, 300);
  animate(param_at(card, GROUP_TRANSFORM, T_ROTATION),
          {{48, {0}}, {56, {180}, KEY_SMOOTH, 0, 0, 0, 1, 1}, {64, {360}}});
  animate(param_at(card, GROUP_TRANSFORM, T_SCALE), {{48, {0.3f, 0.3f}}, {53, {0.9f, 0.9f}}});
  for (int c = 0; c < 4; ++c) {
    animate(param_at(card, GROUP_TRANSFORM, T_UL_SHIFT + c),
            {{53, {0, 0}}, {55.0 + c, {c < 2 ? 30.0f : -30.0f, 0}}, {61, {0, 0}}});
  }
  ParamGroupC* border = card->get_param_group(GROUP_BORDER);
  set_int(border->get_parameter(0), 1);
  set_colour(border->get_parameter(1), 1, 1, 1, 1);
  set_int(border->get_parameter(2), 8);
  doc.add_layer("Card", card, from, to);
}

// Beats 64-84: the 3D scene over a deep blue backdrop, the layer growing in on the first beat.
void machine(ShowDocumentC& doc, const Media& m, FileHandleC* scene) {
  const int from = ticks(64), to = ticks(84);
  doc.add_layer("Deep", simple(m.deep, 400, 300, 60, 45), from, to);
  auto* view = new UlkPlayerEffect();
  view->set_default_file(0, scene);
  set_vector(param_at(view, 0, PlayerTransformGroup::PARAM_POSITION), 400, 300);
  set_vector(param_at(view, 1, PlayerAttributesGroup::PARAM_SIZE), 800, 600);
  animate(param_at(view, 0, PlayerTransformGroup::PARAM_SCALE),
          {{64, {0.2f, 0.2f}}, {65, {1.0f, 1.0f}, KEY_SMOOTH, 0, 0, 0, 0.5f, 0}});
  doc.add_layer("Machine", view, from, to);
}

// Beats 84-96: tiles in a grid through every state group, the Blur Effect pulsing.
void grid(ShowDocumentC& doc, const Media& m) {
  const int from = ticks(84), to = ticks(96);
  doc.add_layer("Wine", simple(m.backgrounds[2], 400, 300, 3.3f, 2.5f), from, to);
  doc.add_layer("State reset", render_state(RenderStateEffect::COMMAND_POP, {}), from, to);
  for (int i = 0; i < 24; ++i) {
    const double start = 84 + i * 0.5;
    SimpleImageEffect* tile = simple(m.tiles[12 + i], 80.0f + (i % 6) * 128.0f,
                                     100.0f + (i / 6) * 133.0f, 3, 3);
    animate(param_at(tile, GROUP_TRANSFORM, T_SCALE),
            {{start, {0, 0}}, {start + 0.5, {3.5f, 3.5f}, KEY_SMOOTH, 0.4f}, {start + 1, {3, 3}}});
    set_colour(param_at(tile, GROUP_ATTRIBUTES, 0), 1, 1, 1, 0.85f);
    doc.add_layer("Grid tile", tile, ticks(start), to);
  }
  // Every state group once; set after a push, undone by the pop drawn after the tiles.
  RenderStateEffect* states = render_state(RenderStateEffect::COMMAND_PUSH_SET,
                                           {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15});
  doc.add_layer("States", states, from, to);
  // The colour mask group alone, in an empty stretch of its own, pushed and popped.
  doc.add_layer("Mask pop", render_state(RenderStateEffect::COMMAND_POP, {}), from, ticks(84.5));
  doc.add_layer("Mask", render_state(RenderStateEffect::COMMAND_PUSH_SET, {7}), from, ticks(84.5));

  ExtendedImageEffect* glow = extended(m.sprites[3], 400, 300);
  set_vector(param_at(glow, GROUP_TRANSFORM, T_SCALE), 6, 6);
  set_colour(param_at(glow, GROUP_ATTRIBUTES, 0), 1, 0.8f, 0.5f, 0.6f);
  set_int(param_named(glow, GROUP_RENDER, "Blending"), 1);
  set_int(param_named(glow, GROUP_RENDER, "Src Blend Factor"), 5);
  set_int(param_named(glow, GROUP_RENDER, "Dst Blend Factor"), 1);
  ParamGroupC* blur = glow->get_param_group(GROUP_BLUR);
  set_int(blur->get_parameter(0), 1);
  for (int g = 0; g < 4; ++g) {  // Move X, Move Y, Scale X, Scale Y
    const int first = 14 + g * 7;
    set_int(blur->get_parameter(first), 1);
    set_int(blur->get_parameter(first + 1), 3);
    set_int(blur->get_parameter(first + 4), g % 4 + 1);
  }
  animate(param_at(glow, GROUP_TRANSFORM, T_ROTATION), {{84, {0}}, {96, {-540}, KEY_LINEAR}});
  doc.add_layer("Glow", glow, from, to);

  auto* pulse = new BlurEffect();
  animate(param_at(pulse, BlurEffect::GROUP_ATTRIBUTES, BlurEffect::PARAM_SIZE),
          {{84, {0}, KEY_HOLD}, {85, {10}, KEY_LINEAR}, {86, {0}, KEY_LINEAR}}, ORT_REPEAT);
  set_int(param_at(pulse, BlurEffect::GROUP_ATTRIBUTES, BlurEffect::PARAM_DIRECTION),
          BlurEffect::DIRECTION_HORIZONTAL);
  doc.add_layer("Pulse", pulse, from, to);
}

// Beats 104-120: everything once more, then a fade to black.
void finale(ShowDocumentC& doc, const Media& m, FileHandleC* nested) {
  const int from = ticks(104), to = ticks(SHOW_BEATS);
  doc.add_layer("Ember", simple(m.backgrounds[4], 400, 300, 6.5f, 5.0f), from, to);
  auto* whole = new SceneEffectC();
  whole->set_default_file(0, nested);
  whole->position()->set_val(0, Vector2C(400, 300));
  animate(whole->scale(), {{104, {1.0f, 1.0f}}, {112, {0.5f, 0.5f}}, {120, {0.1f, 0.1f}}});
  doc.add_layer("Whole", whole, from, to);
  ExtendedImageEffect* plasma = extended(nullptr, 400, 300);
  flipbook(plasma, m.plasma, from, 64);
  animate(param_at(plasma, GROUP_TRANSFORM, T_SCALE), {{104, {1, 1}}, {112, {9, 7}}});
  set_colour(param_at(plasma, GROUP_ATTRIBUTES, 0), 1, 1, 1, 0.5f);
  set_int(param_named(plasma, GROUP_RENDER, "Blending"), 1);
  set_int(param_named(plasma, GROUP_RENDER, "Src Blend Factor"), 5);
  set_int(param_named(plasma, GROUP_RENDER, "Dst Blend Factor"), 5);
  doc.add_layer("Plasma again", plasma, from, to);
  SimpleImageEffect* fade = simple(m.black, 400, 300, 60, 45);
  animate(param_at(fade, GROUP_ATTRIBUTES, 0),
          {{112, {1, 1, 1, 0}, KEY_LINEAR}, {120, {1, 1, 1, 1}, KEY_LINEAR}});
  doc.add_layer("Fade", fade, ticks(112), to);
}

int build(const char* path, double seconds) {
  char work[] = "/tmp/sorvante_show_XXXXXX";
  if (::mkdtemp(work) == nullptr) return IO_NOT_OPEN;
  const int length = static_cast<int>(seconds * 2048.0);
  int status = IO_OK;
  {
    ShowDocumentC doc(work, length);
    // The importers are handed bare names: the pictures are written beside them.
    const std::string previous = [] {
      char buffer[4096];
      return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string();
    }();
    const std::string out_path = path[0] == '/' || previous.empty() ? path : previous + "/" + path;
    if (::chdir(work) != 0) return IO_NOT_OPEN;
    Media m = make_media(doc);
    doc.begin_folder("scenes");
    FileHandleC* left = nested_scene(doc, m, 400, 300, ColorC(0.1f, 0.0f, 0.2f, 1), false);
    FileHandleC* right = nested_scene(doc, m, 256, 256, ColorC(0.0f, 0.2f, 0.1f, 1), true);
    auto* to_image = new SceneToImageImportC();
    to_image->set_name("Scene to Image");
    to_image->set_source(right);
    FileHandleC* picture = doc.add_importable(to_image);
    // The panel shows the calm green picture, whose one colour tests can look for.
    FileHandleC* machine_file = doc.add_scene(
        "machine.ulk", machine_scene::make(m.calm_green != nullptr
                                               ? m.calm_green->get_importable()->get_file_name()
                                               : "calm_green.png"));

    calm(doc, m.calm_red, "Calm red", 0, 8);
    opening(doc, m);
    trails(doc, m);
    calm(doc, m.calm_green, "Calm green", 40, 48);
    nesting(doc, m, left, picture);
    machine(doc, m, machine_file);
    grid(doc, m);
    calm(doc, m.calm_blue, "Calm blue", 96, 104);
    finale(doc, m, left);
    status = doc.write(out_path.c_str());
    if (!previous.empty() && ::chdir(previous.c_str()) != 0) status = IO_NOT_OPEN;
  }
  ::rmdir(work);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.dmo SECONDS\n", argv[0]);
    return 1;
  }
  char* end = nullptr;
  const double seconds = std::strtod(argv[2], &end);
  if (end == argv[2] || *end != '\0' || !(seconds >= 0.0 && seconds <= 3600.0)) {
    std::fprintf(stderr, "%s: the length must be 0 to 3600 seconds\n", argv[0]);
    return 1;
  }
  const int status = build(argv[1], seconds);
  if (status != IO_OK) {
    std::fprintf(stderr, "%s: writing %s failed (status %d)\n", argv[0], argv[1], status);
    return 1;
  }
  return 0;
}
