#pragma once

// Documents with one 3D layer for the scene player tests: a scene graph made in code, stored in
// a scene importer's file entry, and a layer whose player effect shows it with the parameters
// given.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/color_rgb.h"
#include "runtime/color.h"
#include "runtime/player.h"
#include "runtime/time_context.h"
#include "runtime/vector2.h"

class EffectC;
class GraphicsDeviceC;
class UlkPlayerEffect;
class UlkSceneImporter;

namespace zel {
class Node;
}  // namespace zel

namespace ulk_player_fixture {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// The layer's parameters at time 0: centred on the scene, 1:1, the scene's size.
struct LayerSetup {
  Vector2C position{kWidth * 0.5f, kHeight * 0.5f};
  Vector2C scale{1.0f, 1.0f};
  Vector2C size{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  int camera = 0;
  float time_shift = 0.0f;
  float time_scale = 1.0f;
  int override_state = 0;
  // When set, the effect's exposed-parameter container holds a group of this name, as a scene
  // with track controllers leaves it.
  const char* exposed_group = nullptr;
  // The document's scene, whose size the player's window takes.
  int scene_width = kWidth;
  int scene_height = kHeight;
};

// The scene the camera of the tests looks at.
struct SceneSetup {
  bool orthographic = false;
  float fov = 90.0f;
  float frustum_near = 1.0f;
  float frustum_far = 101.0f;
  float clip_near = 1.0f;
  float clip_far = 101.0f;
  // Half the side of the square, at z = 0, facing the camera.
  float half_side = 1.0f;
  zel::ColorRGB color{1.0f, 0.0f, 0.0f};
  // The mesh carries a model effect, stored with the scene, that draws its triangles.
  bool model_effect = false;
  // The square has normals toward the camera instead of vertex colours, the root a material
  // of `color` (no ambient part) and a white directional light shining along -z, on or off.
  bool lit = false;
  bool light_on = true;
  float light_intensity = 1.0f;
};

// Distance of the camera from the square; with a 90-degree view the square's sides are at
// half_side / kCameraDistance of the layer's half width from its centre, on both axes (the
// view corrects for the layer's aspect).
constexpr float kCameraDistance = 5.0f;

// Root "root" holding camera node "Cam" (a free camera at (0, 0, kCameraDistance) looking
// down -z) in slot 0 and the mesh "square" (two triangles, vertex colours) in slot 1.
zel::Node* square_scene(const SceneSetup& setup);

// The document: the importer's file entry holding the graph's scene stream, a kWidth x
// kHeight scene of the background colour and the given length, and one layer whose player
// effect shows file 0 with the layer set-up.
Bytes square_document(zel::Node* root, const LayerSetup& layer, const ColorC& background,
                      int length_ticks);
// The square document with one more layer, drawn before the 3D layer: `drawn_first`, which the
// document takes.
Bytes square_document_after(zel::Node* root, EffectC* drawn_first, const LayerSetup& layer,
                            const ColorC& background, int length_ticks);
// The same with the scene stream's body given as bytes.
Bytes layer_document(const Bytes& body, const LayerSetup& layer, const ColorC& background,
                     int length_ticks);
// The graph's square document (default layer set-up) with its scene shown by
// `direct` layers, then by `nested` layers each holding a Scene Effect over the whole scene
// that shows a nested scene (the second file) holding one such layer. The player draws the
// last layer first: the nested ones before the direct ones.
Bytes shared_scene_document(zel::Node* root, int direct, int nested, const ColorC& background,
                            int length_ticks);
// The document as a host makes it from a scene file: the importer imports the file (its
// import pass), the player effect is pointed at it (the scene change binds the scene's track
// controllers into the effect's exposed parameters), and both are saved as they then are.
Bytes imported_document(const char* scene_path, const LayerSetup& layer, const ColorC& background,
                        int length_ticks);

// A player with the OpenGL device and the scene classes, which loads a 3D-layer document,
// opens a kWidth x kHeight window and initialises the document as a playback does; frames are
// drawn by the layer's effect alone and read back before any swap.
class PlayerLayerTest : public ::testing::Test {
 protected:
  static const ColorC kBackground;

  // Skips without an X server.
  void SetUp() override;
  void TearDown() override;

  // Loads the document, opens the window and initialises the document.
  void open(const Bytes& document);
  // Destroys the window, so that the next open starts afresh.
  void close();
  // The first file's scene importer and the first layer's player effect.
  UlkSceneImporter* importer();
  UlkPlayerEffect* effect();
  // One frame of the layer at the tick, the background cleared first; `before` runs just
  // before the layer draws.
  template <class Before>
  void draw(int tick, Before before) {
    begin_frame();
    before();
    draw_layer(tick);
  }
  void draw(int tick = 0) {
    draw(tick, [] {});
  }

  PlayerC m_player;
  GraphicsDeviceC* m_device = nullptr;
  TimeContextC m_time{120, 4, 2};

 private:
  void begin_frame();
  void draw_layer(int tick);
};

}  // namespace ulk_player_fixture
