#pragma once

// Builders for the nested-scene tests: Scene importers with a size and background, Scene
// Effects placed in layers, and a registry that knows the built-in scene classes; a probe
// effect, and the drawing tests' window with a scene and a file list.

#include <memory>
#include <vector>

#include "device_window_fixture.h"
#include "runtime/box2.h"
#include "runtime/color.h"
#include "runtime/effect.h"
#include "runtime/file_list.h"
#include "runtime/matrix2x3.h"
#include "runtime/scene.h"
#include "runtime/vector2.h"
#include "tests/platform/back_buffer_pixel.h"

class ClassRegistryC;
class FileHandleC;
class LayerC;
class SceneEffectC;
class SceneImportC;
class SceneToImageImportC;
class TimeSegmentC;

namespace nested_scene_test {

// Visible from from (inclusive) to to (exclusive).
void make_visible(TimeSegmentC* segment, int from, int to);

// A Scene importer whose nested scene has that size and background colour.
SceneImportC* make_scene_import(int width, int height, const ColorC& background);

// A Scene Effect showing file at position and scale, with "Clear Layout" set as given. Its
// own time segment is visible from 0 to 100000 unless the caller changes it.
SceneEffectC* make_scene_effect(FileHandleC* file, const Vector2C& position,
                                const Vector2C& scale, int clear_layout = 1);

// Appends a layer visible from 0 to 100000 holding the effect (taken over).
LayerC* add_layer(SceneC& scene, EffectC* effect);

// Registers the Scene importer, the Scene to Image importer and the Scene Effect, in the
// player's order.
void register_scene_classes(ClassRegistryC& registry);

// Counts its frames; when it points at an importable, calls its eval_state each frame and, for
// an image, binds its texture, as an image effect does. Visible from 0 to 100000.
class ProbeEffectC : public EffectC {
 public:
  explicit ProbeEffectC(FileHandleC* file = nullptr);
  CoreObjectC* create() override { return new ProbeEffectC(); }
  EditableC* create_undo_copy() override { return new ProbeEffectC(); }
  void copy(EditableC*) override {}
  void restore(EditableC*) override {}
  int save(ChunkWriterC*) override;
  int load(ChunkReaderC*) override;
  int get_param_group_count() override { return 0; }
  ParamGroupC* get_param_group(int) override { return nullptr; }
  ClassIdC get_class_id() override { return ClassIdC(0x7E570010, 0x10); }
  const char* get_class_name() override { return "Probe"; }
  void set_default_file(int, FileHandleC* file) override { m_file = file; }
  ParamC* get_default_param(int) override { return nullptr; }
  bool hit_test(const Vector2C&) override { return false; }
  int initialize(int, DeviceContextC*, TimeContextC*) override { return 0; }
  void do_frame(int time, DeviceContextC* device_context, TimeContextC* time_context) override;
  Box2C get_bbox() override { return Box2C(); }
  Matrix2x3C* get_transform_matrix() override { return &m_matrix; }

  int frames = 0;

 private:
  FileHandleC* m_file;
  Matrix2x3C m_matrix;
};

// A Scene to Image importer's texture, read back from the buffer pool it shares: RGB rows from
// the bottom.
struct TexturePicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  gl_test::Pixel at(int x, int y) const;
};

// The device window with a scene to draw and a file list; frames are drawn as the player draws
// them and read back before the swap.
class NestedSceneWindowTest : public device_window_test::DeviceWindowTest {
 protected:
  // Importers go before the device whose buffers they pool.
  void TearDown() override;

  FileHandleC* add_scene(int width, int height, const ColorC& background);
  static SceneC* scene_of(FileHandleC* file);
  // A Scene to Image importer of source, added to the file list (its handle in *file when
  // asked for), not initialised yet.
  SceneToImageImportC* add_image(FileHandleC* source, FileHandleC** file = nullptr);

  // A frame of the scene at tick: the device's clear in the scene's colour, then its layers.
  void draw(int tick);
  TexturePicture read_texture(SceneToImageImportC* image);

  std::unique_ptr<FileListC> m_files = std::make_unique<FileListC>();
  std::unique_ptr<SceneC> m_scene = std::make_unique<SceneC>();
};

}  // namespace nested_scene_test
