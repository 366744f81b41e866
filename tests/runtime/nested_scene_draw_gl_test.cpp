#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "composition_fixture.h"
#include "nested_scene_fixture.h"
#include "platform/x11/x11_display.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/frame_budget.h"
#include "runtime/layer.h"
#include "runtime/nested_scene_frame.h"
#include "runtime/opengl_device.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/player.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/time_context.h"
#include "runtime/time_segment.h"
#include "runtime/viewport.h"
#include "tests/platform/back_buffer_pixel.h"
#include "tests/platform/display_required.h"

using namespace nested_scene_test;

namespace {

using gl_test::Pixel;
using gl_test::read_back;

const Pixel BLACK{0, 0, 0};
const Pixel RED{255, 0, 0};
const Pixel GREEN{0, 255, 0};
const Pixel BLUE{0, 0, 255};
const Pixel YELLOW{255, 255, 0};

const ColorC RED_C(1, 0, 0, 1);
const ColorC GREEN_C(0, 1, 0, 1);
const ColorC BLUE_C(0, 0, 1, 1);
const ColorC YELLOW_C(1, 1, 0, 1);

class NestedSceneDrawTest : public NestedSceneWindowTest {};

TEST_F(NestedSceneDrawTest, ClearLayoutFillsTheRectangleOfPositionAndScale) {
  FileHandleC* red = add_scene(320, 240, RED_C);
  add_layer(*m_scene, make_scene_effect(red, Vector2C(320, 240), Vector2C(1, 1)));
  const Box2C layout_before = m_viewport->get_layout();
  const Box2C frame_before = m_viewport->get_frame();
  draw(0);
  struct Probe {
    int x, y;
    Pixel expected;
  };
  const Probe probes[] = {
      {320, 240, RED},   {161, 121, RED},   {478, 358, RED},   {161, 358, RED},
      {158, 240, BLACK}, {482, 240, BLACK}, {320, 118, BLACK}, {320, 362, BLACK},
      {10, 10, BLACK},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(read_back(p.x, p.y), p.expected) << p.x << ", " << p.y;
  }
  // The effect leaves the viewport as it found it.
  EXPECT_EQ(m_viewport->get_layout().min, layout_before.min);
  EXPECT_EQ(m_viewport->get_layout().max, layout_before.max);
  EXPECT_EQ(m_viewport->get_frame().min, frame_before.min);
  EXPECT_EQ(m_viewport->get_frame().max, frame_before.max);
}

TEST_F(NestedSceneDrawTest, ScaleStretchesTheNestedRectangle) {
  FileHandleC* red = add_scene(100, 100, RED_C);
  add_layer(*m_scene, make_scene_effect(red, Vector2C(200, 100), Vector2C(2, 0.5f)));
  draw(0);
  // Covers (100, 75) to (300, 125).
  EXPECT_EQ(read_back(102, 77), RED);
  EXPECT_EQ(read_back(298, 123), RED);
  EXPECT_EQ(read_back(98, 100), BLACK);
  EXPECT_EQ(read_back(200, 127), BLACK);
}

TEST_F(NestedSceneDrawTest, WithoutClearLayoutTheBackgroundIsNotFilled) {
  FileHandleC* red = add_scene(320, 240, RED_C);
  add_layer(*m_scene, make_scene_effect(red, Vector2C(320, 240), Vector2C(1, 1), 0));
  draw(0);
  EXPECT_EQ(read_back(320, 240), BLACK);
}

TEST_F(NestedSceneDrawTest, ZeroScaleDrawsNothing) {
  FileHandleC* red = add_scene(320, 240, RED_C);
  add_layer(*m_scene, make_scene_effect(red, Vector2C(320, 240), Vector2C(0, 1)));
  add_layer(*m_scene, make_scene_effect(red, Vector2C(320, 240), Vector2C(0, 0)));
  draw(0);
  EXPECT_EQ(read_back(320, 240), BLACK);
}

TEST_F(NestedSceneDrawTest, TheFirstLayerIsOnTop) {
  FileHandleC* green = add_scene(200, 200, GREEN_C);
  FileHandleC* blue = add_scene(200, 200, BLUE_C);
  add_layer(*m_scene, make_scene_effect(green, Vector2C(250, 240), Vector2C(1, 1)));
  add_layer(*m_scene, make_scene_effect(blue, Vector2C(350, 240), Vector2C(1, 1)));
  draw(0);
  EXPECT_EQ(read_back(200, 240), GREEN);  // green only
  EXPECT_EQ(read_back(300, 240), GREEN);  // overlap: the first layer was drawn last
  EXPECT_EQ(read_back(400, 240), BLUE);   // blue only
}

TEST_F(NestedSceneDrawTest, NestedEffectsShowOnlyInTheirTicksAtTheFilesLocalTime) {
  FileHandleC* blue = add_scene(320, 240, BLUE_C);
  FileHandleC* red = add_scene(100, 100, RED_C);
  // Inside the blue scene, a red square at its centre, visible from tick 100 to 200.
  SceneEffectC* inner = make_scene_effect(red, Vector2C(160, 120), Vector2C(1, 1));
  TimeSegmentC* segment = inner->get_time_segment();
  while (segment->get_key_count() > 0) segment->delete_key(0);
  make_visible(segment, 100, 200);
  add_layer(*scene_of(blue), inner);
  SceneEffectC* outer = make_scene_effect(blue, Vector2C(320, 240), Vector2C(1, 1));
  add_layer(*m_scene, outer);

  struct Case {
    int tick;
    Pixel centre;
  };
  for (const Case& c : {Case{50, BLUE}, Case{100, RED}, Case{150, RED}, Case{199, RED},
                        Case{200, BLUE}, Case{250, BLUE}}) {
    draw(c.tick);
    EXPECT_EQ(read_back(320, 240), c.centre) << "tick " << c.tick;
    EXPECT_EQ(read_back(200, 200), BLUE) << "tick " << c.tick;
  }
  // The file's time offset moves the nested scene's clock: at outer tick 50 the blue scene
  // is at 150.
  outer->scene_file()->set_time_offset(0, 100);
  draw(50);
  EXPECT_EQ(read_back(320, 240), RED);
  draw(150);
  EXPECT_EQ(read_back(320, 240), BLUE);
}

TEST_F(NestedSceneDrawTest, SceneToImageTextureHoldsTheNestedPicture) {
  // A 256 x 256 yellow scene with a red square over its lower left quarter.
  FileHandleC* yellow = add_scene(256, 256, YELLOW_C);
  FileHandleC* red = add_scene(128, 128, RED_C);
  add_layer(*scene_of(yellow), make_scene_effect(red, Vector2C(64, 64), Vector2C(1, 1)));
  SceneToImageImportC* image = add_image(yellow);

  image->initialize(1, &m_dc, &m_time);
  ASSERT_GE(image->get_buffer_index(), 0);
  ASSERT_NE(SceneToImageImportC::get_buffer_pool()[image->get_buffer_index()].buffer, nullptr);
  const Box2C layout_before = m_viewport->get_layout();
  image->eval_state(0, &m_dc, &m_time);
  // Back on the window, with its viewport as it was.
  EXPECT_EQ(m_device->query_interface(SUPERCLASS_VIEWPORT), m_viewport);
  EXPECT_EQ(m_viewport->get_layout().max, layout_before.max);

  const TexturePicture texture = read_texture(image);
  ASSERT_EQ(texture.width, 256);
  ASSERT_EQ(texture.height, 256);
  EXPECT_EQ(texture.at(32, 32), RED);
  EXPECT_EQ(texture.at(120, 120), RED);
  EXPECT_EQ(texture.at(136, 136), YELLOW);
  EXPECT_EQ(texture.at(200, 40), YELLOW);
  EXPECT_EQ(texture.at(40, 200), YELLOW);
}

TEST_F(NestedSceneDrawTest, ScenesThatHoldThemselvesDrawOnceAndReturn) {
  // s holds a Scene Effect of itself, a probe that evaluates a Scene to Image of itself, and
  // a Scene Effect of t, which holds a Scene Effect of s again.
  FileHandleC* s = add_scene(320, 240, GREEN_C);
  FileHandleC* t = add_scene(320, 240, BLUE_C);
  FileHandleC* image_file = nullptr;
  SceneToImageImportC* image = add_image(s, &image_file);
  add_layer(*scene_of(s), make_scene_effect(s, Vector2C(160, 120), Vector2C(0.5f, 0.5f)));
  auto* probe = new ProbeEffectC(image_file);
  add_layer(*scene_of(s), probe);
  add_layer(*scene_of(s), make_scene_effect(t, Vector2C(300, 220), Vector2C(0.1f, 0.1f)));
  add_layer(*scene_of(t), make_scene_effect(s, Vector2C(160, 120), Vector2C(1, 1)));
  add_layer(*m_scene, make_scene_effect(s, Vector2C(320, 240), Vector2C(1, 1)));
  m_scene->initialize_effects(1, &m_dc, &m_time);
  image->initialize(1, &m_dc, &m_time);

  draw(0);
  // The inner repeat of s drew nothing: its centre keeps s's own fill.
  EXPECT_EQ(read_back(320, 240), GREEN);
  EXPECT_EQ(read_back(10, 10), BLACK);
  EXPECT_EQ(NestedSceneFrameC::get_depth(), 0);
  // The probe ran in the window pass, in the image's pass, and inside t; each of its
  // evaluations of the image while the image rendered returned at once.
  EXPECT_GE(probe->frames, 2);

  // Evaluating the image on its own renders s once and returns.
  image->eval_state(0, &m_dc, &m_time);
  EXPECT_EQ(NestedSceneFrameC::get_depth(), 0);
}

TEST_F(NestedSceneDrawTest, ALongChainOfScenesStopsAtTheDepthCap) {
  std::vector<FileHandleC*> chain;
  for (int i = 0; i < 200; ++i) chain.push_back(add_scene(320, 240, i % 2 ? RED_C : BLUE_C));
  for (int i = 0; i + 1 < 200; ++i) {
    add_layer(*scene_of(chain[i]), make_scene_effect(chain[i + 1], Vector2C(160, 120),
                                                     Vector2C(1, 1)));
  }
  add_layer(*m_scene, make_scene_effect(chain[0], Vector2C(320, 240), Vector2C(1, 1)));
  draw(0);
  // Levels 0 to MAX_DEPTH - 1 were drawn, each over the one before.
  const Pixel deepest = (NestedSceneFrameC::MAX_DEPTH - 1) % 2 ? RED : BLUE;
  EXPECT_EQ(read_back(320, 240), deepest);
  EXPECT_EQ(NestedSceneFrameC::get_depth(), 0);
}

// Scene i showing scene i + 1 twice, down `levels` scenes, the deepest holding a probe: the
// deepest is drawn 2^levels times a frame, past the nested scene passes of one frame.
struct DoublingChain {
  const char* route;
  int levels;
  // The deepest probe's draws a frame: all 2^levels while the 2 + 4 + ... + 2^levels passes
  // fit in the frame's nested scenes (254 for 7 levels); otherwise what a depth-first walk of
  // the passes reaches with them. For 10 levels the 256 passes go three down the first branch,
  // through a whole subtree of 127 passes (64 deepest draws), one down its sibling and through
  // a whole subtree of 63 (32 draws), and so on: 64 + 32 + ... + 1 = 127.
  int deepest_draws;
};

class NestedScenePassesTest : public NestedSceneDrawTest,
                              public ::testing::WithParamInterface<DoublingChain> {
 protected:
  // The chain through Scene Effects, or through probes that each evaluate a Scene to Image
  // importer of the next scene (as image effects do); the deepest scene's probe is returned.
  ProbeEffectC* build(const DoublingChain& chain) {
    const bool images = std::string(chain.route) == "Scene to Image";
    std::vector<FileHandleC*> scenes;
    for (int i = 0; i < chain.levels; ++i) {
      scenes.push_back(add_scene(64, 64, i % 2 ? RED_C : BLUE_C));
    }
    auto* deepest = new ProbeEffectC();
    add_layer(*scene_of(scenes.back()), deepest);
    for (int i = chain.levels - 1; i >= 0; --i) {
      SceneC& showing = i == 0 ? *m_scene : *scene_of(scenes[i - 1]);
      FileHandleC* shown = scenes[i];
      if (images) add_image(shown, &shown);
      for (int k = 0; k < 2; ++k) {
        if (images) {
          add_layer(showing, new ProbeEffectC(shown));
        } else {
          add_layer(showing, make_scene_effect(shown, Vector2C(32, 32), Vector2C(1, 1)));
        }
      }
    }
    m_scene->initialize_effects(1, &m_dc, &m_time);
    for (int i = 0; i < m_files->get_file_count(); ++i) {
      m_files->get_file(i)->get_importable()->initialize(1, &m_dc, &m_time);
    }
    return deepest;
  }
};

TEST_P(NestedScenePassesTest, AFrameDrawsNoMoreNestedScenesThanItsPasses) {
  const DoublingChain& chain = GetParam();
  ProbeEffectC* deepest = build(chain);
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    deepest->frames = 0;
    {
      const FrameBudgetC::FrameC player_frame;
      draw(frame * 1024);
    }
    // Each frame of playback has the whole count again.
    EXPECT_EQ(deepest->frames, chain.deepest_draws);
    EXPECT_EQ(NestedSceneFrameC::get_depth(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothRoutes, NestedScenePassesTest,
    ::testing::Values(DoublingChain{"Scene Effect", 7, 128}, DoublingChain{"Scene Effect", 10, 127},
                      DoublingChain{"Scene to Image", 7, 128},
                      DoublingChain{"Scene to Image", 10, 127}),
    [](const ::testing::TestParamInfo<DoublingChain>& info) {
      std::string name = std::string(info.param.route) + std::to_string(info.param.levels);
      name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
      return name;
    });

TEST_F(NestedSceneDrawTest, BothRoutesShareTheFramesPasses) {
  // A Scene Effect chain of 10 levels takes all the frame's passes, so the Scene to Image
  // importer evaluated after it in the same frame renders nothing; in a frame of its own it
  // renders its scene.
  std::vector<FileHandleC*> scenes;
  for (int i = 0; i < 10; ++i) scenes.push_back(add_scene(64, 64, BLUE_C));
  for (int i = 0; i + 1 < 10; ++i) {
    for (int k = 0; k < 2; ++k) {
      add_layer(*scene_of(scenes[i]), make_scene_effect(scenes[i + 1], Vector2C(32, 32),
                                                         Vector2C(1, 1)));
    }
  }
  FileHandleC* shown = add_scene(64, 64, GREEN_C);
  auto* counted = new ProbeEffectC();
  add_layer(*scene_of(shown), counted);
  FileHandleC* image_file = nullptr;
  SceneToImageImportC* image = add_image(shown, &image_file);
  // Drawn last to first: the chain's two Scene Effects, then the probe of the image.
  add_layer(*m_scene, new ProbeEffectC(image_file));
  for (int k = 0; k < 2; ++k) {
    add_layer(*m_scene, make_scene_effect(scenes[0], Vector2C(32, 32), Vector2C(1, 1)));
  }
  image->initialize(1, &m_dc, &m_time);
  {
    const FrameBudgetC::FrameC frame;
    draw(0);
  }
  EXPECT_EQ(counted->frames, 0);
  {
    const FrameBudgetC::FrameC frame;
    image->eval_state(0, &m_dc, &m_time);
  }
  EXPECT_EQ(counted->frames, 1);
}

// The player plays a document whose nested scene shows itself, and ends normally.
TEST(NestedScenePlayer, PlaysASelfReferencingDocument) {
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  setenv("SORVANTE_UNATTENDED", "window", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);

  std::vector<uint8_t> document;
  {
    SceneC scene;
    scene.set_size(320, 240);
    scene.set_length(200);  // about a tenth of a second at 2048 ticks a second
    FileListC files;
    FileHandleC* s = files.add_file(make_scene_import(160, 120, GREEN_C), 0);
    auto* image = new SceneToImageImportC();
    image->create_file(0);
    image->set_source_file(s);
    files.add_file(image, 0);
    SceneC* nested = static_cast<SceneImportC*>(s->get_importable())->get_scene();
    add_layer(*nested, make_scene_effect(s, Vector2C(80, 60), Vector2C(0.5f, 0.5f)));
    add_layer(scene, make_scene_effect(s, Vector2C(160, 120), Vector2C(1, 1)));
    for (int i = 0; i < files.get_file_count(); ++i) files.get_file(i)->set_host_value(i);
    document = composition_test::save_document(scene, files);
  }

  PlayerC player;
  player.register_class(get_opengl_device_desc());
  player.init(nullptr, false);
  ASSERT_EQ(player.load_document_from_memory(document.data(), document.size()), IO_OK);
  EXPECT_EQ(player.run(), 0);
  EXPECT_TRUE(SceneToImageImportC::get_importer_list().empty());
  EXPECT_TRUE(SceneToImageImportC::get_buffer_pool().empty());
}

}  // namespace
