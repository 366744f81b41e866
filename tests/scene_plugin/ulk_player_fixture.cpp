/*
 * Builds, in memory, the documents that the scene player tests load, and drives a player that
 * shows them. square_scene makes a small scene graph, and ulk_fixture::scene_body turns it into
 * stream bytes. document_of then saves a scene of player-effect layers behind the importer's file
 * entry, optionally adding a nested scene file and one extra layer. Every public builder adds the
 * importer to a local file list as handle number 0, so each player effect points at file 0; a
 * nested scene, when present, becomes file 1. PlayerLayerTest loads such bytes, opens a kWidth x
 * kHeight window and draws frames through the first layer's effect only. open must run before
 * importer, effect or draw, since those read the loaded document and the device it leaves.
 */
#include "tests/scene_plugin/ulk_player_fixture.h"

#include <cstdlib>
#include <memory>

#include "engine/effects/effect_model.h"
#include "engine/foundation/exposed_param_container.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/light_state.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "platform/x11/x11_display.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/player_transform_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_plugin_descs.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/box2.h"
#include "runtime/chunk_reader.h"
#include "runtime/device_context.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/graphics_device.h"
#include "runtime/int_param.h"
#include "runtime/layer.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/opengl_device_desc.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"
#include "runtime/viewport.h"
#include "tests/platform/display_required.h"
#include "tests/scene/spatial_leaf.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

namespace ulk_player_fixture {

namespace {

// Gives a time segment one key at each end. Callers always pass 0 and the length, so the effect or
// layer is visible for the whole document.
void visible(TimeSegmentC* segment, int from, int to) {
  segment->add_key(from);
  segment->add_key(to);
}

// Sets the value at index 0 of the parameter with this id. The cast is unchecked, so Param must be
// that parameter's real class: Vector2ParamC for PARAM_POSITION, IntParamC for PARAM_CAMERA.
template <class Param, class Value>
void set(ParamGroupC* group, int id, const Value& value) {
  static_cast<Param*>(group->get_parameter(id))->set_val(0, value);
}

}  // namespace

zel::Node* square_scene(const SceneSetup& setup) {
  // The root carries the render states. When lit, it holds a light state and a material state that
  // sit above the mesh.
  auto* root = new zel_test::StatesNode<zel::Node>();
  root->SetName("root");
  if (setup.lit) {
    // A white directional light shining down -z with no ambient part. With the material's zero
    // ambient, the square gets only a diffuse term, switched by light_on and scaled by
    // light_intensity.
    auto* light = new zel::DirectionalLight();
    light->SetDirection(zel::Vector3f(0.0f, 0.0f, -1.0f));
    light->SetDiffuse(zel::ColorRGB(1.0f, 1.0f, 1.0f));
    light->SetAmbient(zel::ColorRGB(0.0f, 0.0f, 0.0f));
    light->SetOn(setup.light_on);
    light->SetIntensity(setup.light_intensity);
    auto* lights = new zel::LightState();
    lights->AttachLight(light);
    root->Attach(lights);
    auto* material = new zel::MaterialState();
    material->Diffuse = setup.color;
    material->Ambient = zel::ColorRGB(0.0f, 0.0f, 0.0f);
    root->Attach(material);
  }

  // The camera stands kCameraDistance from the origin on +z. Its frustum spans -0.5 to 0.5 on both
  // axes, while the clip range comes separately from the set-up.
  auto* camera = new zel::Camera();
  camera->SetFOV(setup.fov);
  camera->SetOrtographics(setup.orthographic);
  camera->SetTargetDistance(kCameraDistance);
  camera->SetFrustum(setup.frustum_near, setup.frustum_far, -0.5f, 0.5f, 0.5f, -0.5f);
  camera->SetClip(setup.clip_near, setup.clip_far);
  auto* camera_node = new zel::CameraNode();
  camera_node->SetName("Cam");
  camera_node->SetCamera(camera);
  camera_node->SetLocalTranslate(zel::Vector3f(0.0f, 0.0f, kCameraDistance));
  // Slot 0 holds the camera node and slot 1 the mesh, the layout the header promises to the tests.
  root->SetChild(0, camera_node);

  // A square in the z = 0 plane with corners at plus or minus half_side. With the default 1.0 the
  // corners are (-1,-1), (1,-1), (1,1) and (-1,1), listed counter-clockwise as seen from the
  // camera at +z.
  const float h = setup.half_side;
  auto* vertices = new zel::SmartVector3fDataContainer(4);
  vertices->Set(0, zel::Vector3f(-h, -h, 0.0f));
  vertices->Set(1, zel::Vector3f(h, -h, 0.0f));
  vertices->Set(2, zel::Vector3f(h, h, 0.0f));
  vertices->Set(3, zel::Vector3f(-h, h, 0.0f));
  zel::SmartColorRGBDataContainer* colors = nullptr;
  zel::SmartVector3fDataContainer* normals = nullptr;
  // Exactly one of normals and colours is made. Lit squares get normals toward the camera and no
  // colours; unlit ones get the set-up colour at every vertex and no normals. The other pointer
  // stays null in the mesh.
  if (setup.lit) {
    normals = new zel::SmartVector3fDataContainer(4);
    for (int32_t i = 0; i < 4; ++i) normals->Set(i, zel::Vector3f(0.0f, 0.0f, 1.0f));
  } else {
    colors = new zel::SmartColorRGBDataContainer(4);
    for (int32_t i = 0; i < 4; ++i) colors->Set(i, setup.color);
  }
  auto* indices = new zel::SmartIntDataContainer(6);
  // Two triangles, 0-1-2 and 0-2-3, sharing the diagonal from corner 0 to corner 2 and keeping one
  // winding.
  const int32_t order[6] = {0, 1, 2, 0, 2, 3};
  for (int32_t i = 0; i < 6; ++i) indices->Set(i, order[i]);
  // Four vertices and two triangles; every attribute slot the square does not use is passed as
  // null.
  auto* mesh = new zel::TriMesh(4, vertices, normals, colors, nullptr, 2, indices, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName("square");
  // The model effect is attached only on request, so the default square has none.
  if (setup.model_effect) mesh->AttachEffectState(new zel::EffectModel());
  root->SetChild(1, mesh);
  return root;
}

Bytes square_document(zel::Node* root, const LayerSetup& layer_setup, const ColorC& background,
                      int length_ticks) {
  // The graph's scene stream is made here and then wrapped by layer_document like any other body.
  return layer_document(ulk_fixture::scene_body(root), layer_setup, background, length_ticks);
}

namespace {

// A player effect showing the file with the layer set-up, visible for the length.
UlkPlayerEffect* player_effect(FileHandleC* handle, const LayerSetup& layer_setup,
                               int length_ticks) {
  // Each effect is visible from tick 0 to length_ticks and shows whatever file the handle numbers.
  auto* effect = new UlkPlayerEffect();
  visible(effect->get_time_segment(), 0, length_ticks);
  effect->set_default_file(0, handle);
  ParamGroupC* transform = effect->get_param_group(0);
  ParamGroupC* attributes = effect->get_param_group(1);
  // The layer set-up is copied into both groups at index 0, the values the tests read back at time
  // 0.
  set<Vector2ParamC>(transform, PlayerTransformGroup::PARAM_POSITION, layer_setup.position);
  set<Vector2ParamC>(transform, PlayerTransformGroup::PARAM_SCALE, layer_setup.scale);
  set<FloatParamC>(transform, PlayerTransformGroup::PARAM_TIME_SHIFT, layer_setup.time_shift);
  set<FloatParamC>(transform, PlayerTransformGroup::PARAM_TIME_SCALE, layer_setup.time_scale);
  set<Vector2ParamC>(attributes, PlayerAttributesGroup::PARAM_SIZE, layer_setup.size);
  set<IntParamC>(attributes, PlayerAttributesGroup::PARAM_CAMERA, layer_setup.camera);
  set<IntParamC>(attributes, PlayerAttributesGroup::PARAM_OVERRIDE_STATE,
                 layer_setup.override_state);
  // The group goes into the effect's own exposed-parameter container, so it is saved with the
  // effect.
  if (layer_setup.exposed_group != nullptr) {
    effect->GetExposedParams()->FindOrAddGroup(7, layer_setup.exposed_group);
  }
  return effect;
}

// The layer gets the same visible span as its effect, receives the effect, and only then joins the
// scene.
void add_layer(SceneC& scene, EffectC* effect, int length_ticks) {
  LayerC* layer = LayerC::create(&scene);
  visible(layer->get_time_segment(), 0, length_ticks);
  layer->add_effect(effect);
  scene.add_layer(layer);
}

// Shared by the main and the nested scene: size, length, timing and background colour.
void set_up_scene(SceneC& scene, int width, int height, const ColorC& background,
                  int length_ticks) {
  scene.set_size(width, height);
  scene.set_length(length_ticks);
  scene.set_timing(120, 4, 2, 4);
  *scene.get_colour() = background;
}

// A kWidth x kHeight scene of the background colour whose layers' player effects show the
// file, saved with the importer's chunks that `write_importer` writes: `direct` layers, then
// `nested` layers each holding a Scene Effect that shows a nested scene (the second file) of
// one such layer, then a layer of `drawn_first` when there is one.
template <class WriteImporter>
Bytes document_of(FileHandleC* handle, const LayerSetup& layer_setup, const ColorC& background,
                  int length_ticks, WriteImporter write_importer, int direct = 1,
                  int nested = 0, EffectC* drawn_first = nullptr) {
  SceneC scene;
  set_up_scene(scene, layer_setup.scene_width, layer_setup.scene_height, background,
               length_ticks);
  // The direct player layers come first in the layer list, so effect() finds one at layer 0
  // whenever direct is at least 1.
  for (int i = 0; i < direct; ++i) {
    add_layer(scene, player_effect(handle, layer_setup, length_ticks), length_ticks);
  }
  FileListC nested_files;
  SceneImportC* nested_scene = nullptr;
  // The nested scene is a separate Scene Import file holding one player layer of its own. It is
  // always kWidth x kHeight, whatever the layer set-up's scene size. Its handle is numbered 1,
  // following the importer's file 0.
  if (nested > 0) {
    nested_scene = new SceneImportC();
    nested_scene->create_file(0);
    set_up_scene(*nested_scene->get_scene(), kWidth, kHeight, background, length_ticks);
    add_layer(*nested_scene->get_scene(), player_effect(handle, layer_setup, length_ticks),
              length_ticks);
    FileHandleC* nested_handle = nested_files.add_file(nested_scene, 0);
    nested_handle->set_host_value(1);
    // Every nested layer's Scene Effect shows that one nested file, centred on the kWidth x
    // kHeight scene.
    for (int i = 0; i < nested; ++i) {
      auto* effect = new SceneEffectC();
      visible(effect->get_time_segment(), 0, length_ticks);
      effect->set_default_file(0, nested_handle);
      effect->position()->set_val(0, Vector2C(kWidth * 0.5f, kHeight * 0.5f));
      add_layer(scene, effect, length_ticks);
    }
  }
  // Added last, this layer is the one the player draws first.
  if (drawn_first != nullptr) {
    visible(drawn_first->get_time_segment(), 0, length_ticks);
    add_layer(scene, drawn_first, length_ticks);
  }

  // The document is the magic, then one 0x1000 chunk per file in file order, then the 0x2000 scene
  // chunk. Each file chunk opens with a class id pair and a name before the file's own data.
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  writer.begin_chunk(0x1000, 0x10000);
  // This is the same class id pair the attributes group's Scene parameter uses as its class
  // filter.
  writer.write_u32(0x66600009);
  writer.write_u32(0x10);
  writer.write_string("VRK ULK Scene");
  // write_importer supplies the importer's own chunks: either the graph's stream from write_body
  // or a real importer's save.
  write_importer(writer);
  writer.end_chunk();
  if (nested_scene != nullptr) {
    writer.begin_chunk(0x1000, 0x10000);
    writer.write_u32(CLASS_SCENE_IMPORT.get_id_a());
    writer.write_u32(CLASS_SCENE_IMPORT.get_id_b());
    writer.write_string("Scene");
    nested_scene->save(&writer);
    writer.end_chunk();
  }

  writer.begin_chunk(0x2000, 1);
  scene.save(&writer);
  writer.end_chunk();
  writer.close();
  return writer.get_bytes();
}

// The scene stream's body as the importer's chunks.
auto write_body(const Bytes& body) {
  // The lambda captures body by reference, so it must run while the caller's body is alive; every
  // caller passes it straight to document_of.
  return [&body](ChunkWriterC& writer) {
    // Two importer chunks, both version 104: first a path and four timing values, then the
    // stream's size followed by its bytes.
    writer.begin_chunk(0x1000, 104);
    writer.write_string("scenes/square.ulk");
    const int32_t timing[4] = {25, 7, 10, 60};
    for (int32_t value : timing) writer.write_i32(value);
    writer.end_chunk();
    writer.begin_chunk(0x2000, 104);
    writer.write_i32(static_cast<int32_t>(body.size()));
    writer.write(body.data(), static_cast<uint32_t>(body.size()));
    writer.end_chunk();
  };
}

}  // namespace

Bytes layer_document(const Bytes& body, const LayerSetup& layer_setup, const ColorC& background,
                     int length_ticks) {
  // The effect names its scene by file-list index: a handle numbered 0 stands for the entry.
  FileListC files;
  FileHandleC* handle = files.add_file(new UlkSceneImporter(), 0);
  handle->set_host_value(0);
  return document_of(handle, layer_setup, background, length_ticks, write_body(body));
}

// Same as square_document, but drawn_first is added after the player layer, which makes it the
// first layer drawn.
Bytes square_document_after(zel::Node* root, EffectC* drawn_first, const LayerSetup& layer,
                            const ColorC& background, int length_ticks) {
  const Bytes body = ulk_fixture::scene_body(root);
  FileListC files;
  FileHandleC* handle = files.add_file(new UlkSceneImporter(), 0);
  handle->set_host_value(0);
  return document_of(handle, layer, background, length_ticks, write_body(body), 1, 0,
                     drawn_first);
}

// Uses the default layer set-up, so every direct and nested player layer shows the whole kWidth x
// kHeight scene.
Bytes shared_scene_document(zel::Node* root, int direct, int nested, const ColorC& background,
                            int length_ticks) {
  const Bytes body = ulk_fixture::scene_body(root);
  FileListC files;
  FileHandleC* handle = files.add_file(new UlkSceneImporter(), 0);
  handle->set_host_value(0);
  return document_of(handle, LayerSetup{}, background, length_ticks, write_body(body), direct,
                     nested);
}

// A real importer loads the scene file and then saves itself into the document, so the bytes
// reflect what its import made.
Bytes imported_document(const char* scene_path, const LayerSetup& layer_setup,
                        const ColorC& background, int length_ticks) {
  auto* importer = new UlkSceneImporter();
  // On a failed import the importer is released and the empty result fails open's first assertion.
  if (!importer->load_file(scene_path, nullptr)) {
    importer->release();
    return {};
  }
  FileListC files;
  FileHandleC* handle = files.add_file(importer, 0);
  handle->set_host_value(0);
  // The lambda copies the importer pointer; document_of calls it while the local file list still
  // exists.
  return document_of(handle, layer_setup, background, length_ticks,
                     [importer](ChunkWriterC& writer) { importer->save(&writer); });
}

const ColorC PlayerLayerTest::kBackground(0, 0, 1, 1);

void PlayerLayerTest::SetUp() {
  // Without an X server, the test is skipped before anything is registered.
  if (gl_test::no_display(platform::X11Display::get())) GTEST_SKIP() << "no X server";
  setenv("SORVANTE_UNATTENDED", "window", 1);
  // The device and both scene classes are registered before init and before any document is
  // loaded.
  m_player.register_class(get_opengl_device_desc());
  m_player.register_class(UlkSceneDesc());
  m_player.register_class(UlkPlayerDesc());
  m_player.init(nullptr, false);
}

void PlayerLayerTest::TearDown() { close(); }

void PlayerLayerTest::open(const Bytes& document) {
  ASSERT_FALSE(document.empty());
  // The device is looked up only after the load succeeds, and the test stops if the context has no
  // OpenGL device.
  ASSERT_EQ(m_player.load_document_from_memory(document.data(), document.size()), IO_OK);
  m_device = static_cast<GraphicsDeviceC*>(
      m_player.get_device_context()->get_device(CLASS_OPENGL_DEVICE));
  ASSERT_NE(m_device, nullptr);
  const Box2C box(Vector2C(0, 0), Vector2C(kWidth, kHeight));
  auto* viewport = static_cast<ViewportC*>(m_device->query_interface(SUPERCLASS_VIEWPORT));
  ASSERT_NE(viewport, nullptr);
  // Layout and frame both cover the whole window, kWidth x kHeight from the origin.
  viewport->set_layout(box);
  viewport->set_frame(box);
  ASSERT_TRUE(m_device->create_window(nullptr, nullptr, 1, GraphicsDeviceC::MODE_FRAMED, kWidth,
                                      kHeight, 0, nullptr));
  m_device->activate();
  // The document is initialised last, with the window created and the device active.
  m_player.initialize_document(1);
}

// Clearing the pointer lets TearDown call close again after a test has already closed, without
// destroying the window twice.
void PlayerLayerTest::close() {
  if (m_device != nullptr) m_device->destroy();
  m_device = nullptr;
}

UlkSceneImporter* PlayerLayerTest::importer() {
  // Returns null when file 0 holds something other than a scene importer.
  return dynamic_cast<UlkSceneImporter*>(m_player.get_file_list()->get_file(0)->get_importable());
}

UlkPlayerEffect* PlayerLayerTest::effect() {
  // Unchecked cast: the first effect of layer 0 must be a player effect, which holds for documents
  // with at least one direct layer.
  return static_cast<UlkPlayerEffect*>(m_player.get_scene()->get_layer(0)->get_effect(0));
}

void PlayerLayerTest::begin_frame() {
  m_device->activate();
  m_device->begin_frame();
  // Clearing to kBackground before the effects begin leaves every pixel the layer does not draw at
  // the background colour.
  m_device->clear(15, kBackground, 1.0f, 0);
  m_device->begin_effects();
}

void PlayerLayerTest::draw_layer(int tick) {
  // Draws only the first layer's effect, timed by the fixture's own time context, not the whole
  // scene.
  effect()->do_frame(tick, m_player.get_device_context(), &m_time);
}

}  // namespace ulk_player_fixture
