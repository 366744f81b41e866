// sorvante_show_builder OUTPUT.dmo SECONDS: writes the show the demo embeds. A minute cut to
// the beats of the 120 bpm tune (one beat = 1024 ticks at 2048 ticks a second): Extended
// and Simple Image layers with keyframed transforms, corner shifts, borders, render groups
// and blur trails, Render State layers around them, the blur module's Blur Effect, two
// nested compositions (a Scene Effect and a Scene to Image importer feeding an image
// layer) and four 3D scenes built here with the engine's classes, shown by scene player
// layers. Every picture is made here from formulas and stored as PNG, JPEG or JPEG-2000.
// A show shorter than 60 seconds is cut at its length.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/blur/blur_effect.h"
#include "plugins/image/extended_image_effect.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/simple_image_effect.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/param_group.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/vector2_param.h"
#include "tools/show_builder/garden_scene.h"
#include "tools/show_builder/machine_scene.h"
#include "tools/show_builder/puppet_scene.h"
#include "tools/show_builder/scene_parts.h"
#include "tools/show_builder/show_layers.h"
#include "tools/show_builder/show_media.h"
#include "tools/show_builder/show_document.h"
#include "tools/show_builder/sparks_scene.h"
#include "tools/show_builder/trail_picture.h"

namespace {

using show_pictures::Picture;

using namespace show_layers;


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

  // The blur module softens the lower half (layout y runs up from the bottom), more and more
  // up to beat 32, then less: its Size, an int, ramps through its keys linearly.
  auto* soft = new BlurEffect();
  set_vector(param_at(soft, BlurEffect::GROUP_TRANSFORM, BlurEffect::PARAM_POSITION), 0, -150);
  set_vector(param_at(soft, BlurEffect::GROUP_TRANSFORM, BlurEffect::PARAM_SCALE), 1.0f, 0.5f);
  ParamC* soft_size = param_at(soft, BlurEffect::GROUP_ATTRIBUTES, BlurEffect::PARAM_SIZE);
  animate(soft_size, {{24, {0}, KEY_LINEAR}, {32, {12}, KEY_LINEAR}, {40, {4}, KEY_LINEAR}});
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
  UlkPlayerEffect* view = scene_player(scene);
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

  // The glow: sprite 3 in a trail of 81 copies (three frames each of Move X, Move Y, Scale X
  // and Scale Y), tinted and added onto the tiles. Drawn copy by copy, as the blur group draws
  // a trail, it filled 2.5 million pixels a frame, nearly all of them already saturated; the
  // copies are baked into one picture instead, drawn once the same way over the same place.
  trail_picture::Trail trail;
  trail.move_x = {3, -50.0f, 50.0f, 1};
  trail.move_y = {3, -50.0f, 50.0f, 2};
  trail.scale_x = {3, 1.0f, 1.2f, 3};
  trail.scale_y = {3, 1.0f, 1.2f, 4};
  trail.fill[1] = 0.8f;
  trail.fill[2] = 0.5f;
  // Each copy's alpha is 1 less four random steps of up to 0.1: 0.8 on average.
  trail.alpha = 0.8f;
  const trail_picture::Baked baked = trail_picture::bake(sprite_picture(3), trail, 256);
  doc.begin_folder("glow");
  ExtendedImageEffect* glow = extended(doc.add_png("glow.png", baked.picture), 400, 300);
  const float r = baked.pixels_per_unit;
  set_vector(param_at(glow, GROUP_TRANSFORM, T_SCALE), 6.0f / r, 6.0f / r);
  set_vector(param_at(glow, GROUP_TRANSFORM, T_PIVOT), baked.centre_x * r, baked.centre_y * r);
  set_int(param_named(glow, GROUP_RENDER, "Blending"), 1);
  set_int(param_named(glow, GROUP_RENDER, "Src Blend Factor"), 5);
  set_int(param_named(glow, GROUP_RENDER, "Dst Blend Factor"), 1);
  animate(param_at(glow, GROUP_TRANSFORM, T_ROTATION), {{84, {0}}, {96, {-540}, KEY_LINEAR}});
  doc.add_layer("Glow", glow, from, to);

  // The whole grid blurs sideways on every odd beat and sharpens again over the beat after it.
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
    to_image->set_source_file(right);
    FileHandleC* picture = doc.add_importable(to_image);
    // The machine's panel shows the first picture of the plasma.
    FileHandleC* machine_file = doc.add_scene(
        "machine.ulk",
        machine_scene::make(scene_parts::picture_name(m.plasma.front(), "plasma_00.png")));

    FileHandleC* sparks_file = doc.add_scene("sparks.ulk", sparks_scene::make(m));
    FileHandleC* garden_file = doc.add_scene("garden.ulk", garden_scene::make(m));
    FileHandleC* puppet_file = doc.add_scene("puppet.ulk", puppet_scene::make(m));

    sparks_scene::add_layers(doc, m, sparks_file);
    opening(doc, m);
    trails(doc, m);
    garden_scene::add_layers(doc, m, garden_file);
    nesting(doc, m, left, picture);
    machine(doc, m, machine_file);
    grid(doc, m);
    puppet_scene::add_layers(doc, m, puppet_file);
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
