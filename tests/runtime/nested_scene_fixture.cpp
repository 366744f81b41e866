/*
 * Builders shared by the nested-scene tests. make_scene_import and make_scene_effect create
 * objects on the heap and set their size, colour, position, scale, "Clear Layout" and file;
 * make_visible gives effects and layers the span 0 to 100000. add_layer creates a layer in a scene
 * and appends it, and register_scene_classes enters the three scene descriptors in a registry.
 * ProbeEffectC evaluates whatever importable its handle names on each frame. NestedSceneWindowTest
 * draws its own scene through the device and reads a Scene to Image importer's texture back with
 * GL calls.
 */
#include "nested_scene_fixture.h"

#include <GL/gl.h>

#include "runtime/chunk_reader.h"
#include "runtime/class_registry.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_param.h"
#include "runtime/image_importable.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/layer_walk.h"
#include "runtime/opengl_device.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_effect_desc.h"
#include "runtime/scene_import.h"
#include "runtime/scene_import_desc.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/scene_to_image_import_desc.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"

namespace nested_scene_test {

void make_visible(TimeSegmentC* segment, int from, int to) {
  // One key at each end bounds the span; the header gives from as inclusive and to as exclusive.
  segment->add_key(from);
  segment->add_key(to);
}

SceneImportC* make_scene_import(int width, int height, const ColorC& background) {
  auto* importer = new SceneImportC();
  importer->create_file(0);
  importer->get_scene()->set_size(width, height);
  *importer->get_scene()->get_colour() = background;
  return importer;
}

SceneEffectC* make_scene_effect(FileHandleC* file, const Vector2C& position,
                                const Vector2C& scale, int clear_layout) {
  auto* effect = new SceneEffectC();
  // The span reaches far past the ticks the tests evaluate (0, 10, 50, 100), so the effect is
  // visible at every one of them.
  make_visible(effect->get_time_segment(), 0, 100000);
  effect->position()->set_val(0, position);
  effect->scale()->set_val(0, scale);
  effect->clear_layout()->set_val(0, clear_layout);
  // Slot 0 is the scene file; a null file leaves the effect without a nested scene, which is the
  // case the fifty-square bounding-box test checks.
  effect->set_default_file(0, file);
  return effect;
}

LayerC* add_layer(SceneC& scene, EffectC* effect) {
  LayerC* layer = LayerC::create(&scene);
  make_visible(layer->get_time_segment(), 0, 100000);
  // A null effect still appends an empty layer; the SceneImport tests count such layers in the
  // info string.
  if (effect != nullptr) layer->add_effect(effect);
  scene.add_layer(layer);
  return layer;
}

void register_scene_classes(ClassRegistryC& registry) {
  registry.register_class(get_scene_import_desc());
  registry.register_class(get_scene_to_image_import_desc());
  registry.register_class(get_scene_effect_desc());
}

ProbeEffectC::ProbeEffectC(FileHandleC* file) : m_file(file) {
  make_visible(get_time_segment(), 0, 100000);
}

int ProbeEffectC::save(ChunkWriterC*) { return IO_OK; }
int ProbeEffectC::load(ChunkReaderC*) { return IO_OK; }

void ProbeEffectC::do_frame(int time, DeviceContextC* device_context,
                            TimeContextC* time_context) {
  ++frames;
  ImportableC* importable = m_file != nullptr ? m_file->get_importable() : nullptr;
  // A null handle, or a handle without an importable, leaves the frame as a bare count.
  if (importable == nullptr) return;
  importable->eval_state(time, device_context, time_context);
  // Only an image importer is bound, and only when a device context is given; texture 0 is bound
  // straight afterwards so that later GL calls do not draw with the importer's texture.
  if (importable->get_super_class_id() == SUPERCLASS_IMAGE_IMPORT && device_context != nullptr) {
    static_cast<ImageImportableC*>(importable)
        ->bind_texture(device_context->get_device_by_super_class(SUPERCLASS_GRAPHICS_DEVICE), 0);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
}

gl_test::Pixel TexturePicture::at(int x, int y) const {
  // Off the picture (or no picture at all) is no colour, so that a test compares and goes on.
  if (x < 0 || y < 0 || x >= width || y >= height) return gl_test::Pixel{-1, -1, -1};
  // Three bytes per pixel, row by row: for width 4, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
  const unsigned char* t = &rgb[(static_cast<size_t>(y) * width + x) * 3];
  return gl_test::Pixel{t[0], t[1], t[2]};
}

void NestedSceneWindowTest::TearDown() {
  // The file list holding the importers is released before the scene.
  m_files.reset();
  m_scene.reset();
}

FileHandleC* NestedSceneWindowTest::add_scene(int width, int height, const ColorC& background) {
  return m_files->add_file(make_scene_import(width, height, background), 0);
}

SceneC* NestedSceneWindowTest::scene_of(FileHandleC* file) {
  return static_cast<SceneImportC*>(file->get_importable())->get_scene();
}

SceneToImageImportC* NestedSceneWindowTest::add_image(FileHandleC* source, FileHandleC** file) {
  auto* image = new SceneToImageImportC();
  image->create_file(0);
  image->set_source_file(source);
  FileHandleC* handle = m_files->add_file(image, 0);
  if (file != nullptr) *file = handle;
  return image;
}

void NestedSceneWindowTest::draw(int tick) {
  m_device->activate();
  m_device->begin_frame();
  // The scene's own colour fills the clear; the other arguments are fixed values passed straight
  // to the device.
  m_device->clear(15, *m_scene->get_colour(), 1.0f, 0);
  m_device->begin_effects();
  // The layers are drawn at tick with the fixture's device and time contexts, inside the
  // begin_effects and end_effects pair, before the frame ends.
  draw_layers(m_scene.get(), tick, &m_dc, &m_time);
  m_device->end_effects();
  m_device->end_frame();
}

TexturePicture NestedSceneWindowTest::read_texture(SceneToImageImportC* image) {
  TexturePicture picture;
  m_device->activate();
  // Texture 0 is bound first, so the size queries below can only read the importer's texture if
  // bind_texture binds it.
  glBindTexture(GL_TEXTURE_2D, 0);
  image->bind_texture(m_device, TEXTURE_LINEAR);
  GLint width = 0;
  GLint height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(static_cast<size_t>(width) * height * 3);
  // Alignment 1 keeps each RGB row unpadded: a row 6 pixels wide is 18 bytes, where the default
  // alignment of 4 would pad it to 20 and overrun rgb.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return picture;
}

}  // namespace nested_scene_test
