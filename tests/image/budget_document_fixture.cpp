/*
 * Builds the budget documents in code. A DocumentC holds an 800 x 600 scene that is a minute long,
 * plus a file list. The builders add a generated 4 x 4 PNG, nested scene importers and layers of
 * image trails to it. Every layer and effect is keyed visible from tick 0 to the scene's length,
 * so the whole load is present in any frame. save() writes the chunked document into memory, and
 * write_when_asked copies those bytes to a file only when SORVANTE_BUDGET_DOCUMENTS names a
 * folder.
 */
#include "tests/image/budget_document_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "plugins/image/blur_param_group.h"
#include "plugins/image/extended_image_effect.h"
#include "plugins/image/image_quad.h"
#include "plugins/image/png_image_importer.h"
#include "plugins/image/render_param_group.h"
#include "plugins/image/simple_image_effect.h"
#include "runtime/chunk_reader.h"
#include "runtime/file_handle.h"
#include "runtime/layer.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_group.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"
#include "tests/image/plugin_fixture.h"
#include "tools/document_writing/document_writing.h"

namespace budget_document {

namespace {

using plugin_fixture::set_float;
using plugin_fixture::set_int;
using plugin_fixture::set_vector;

// 120 beats a minute at 1,024 ticks a beat.
constexpr int TICKS_PER_SECOND = 2048;
// 60 seconds at 2,048 ticks is 122,880 ticks, the length given to every scene and time segment
// here.
constexpr int LENGTH = 60 * TICKS_PER_SECOND;

void make_visible(TimeSegmentC* segment) {
  // Keys at both ends cover the whole document.
  segment->add_key(0);
  segment->add_key(LENGTH);
}

// Frames that neither move (a move is scaled with the picture) nor fade.
void set_frames(ParamGroupC* blur, int toggle, int frames) {
  // Writes the six parameters from `toggle` onwards in a fixed order: on, the frame count, two
  // zero floats, a linear mode and a last zero float. This relies on the blur group laying out its
  // Move X and Move Y blocks that way.
  set_int(blur, toggle, 1);
  set_int(blur, toggle + 1, frames);
  set_float(blur, toggle + 2, 0.0f);
  set_float(blur, toggle + 3, 0.0f);
  set_int(blur, toggle + 4, BlurParamGroup::LINEAR);
  set_float(blur, toggle + 5, 0.0f);
}

// This is (400, 300), the scene's middle in layout units.
const Vector2C CENTRE(SCENE_WIDTH / 2.0f, SCENE_HEIGHT / 2.0f);

// 1,800 x 1,350: the scene's 4:3, over two and a quarter times its size.
constexpr float OVER_WIDTH = 1800.0f;
// 1,800 / 800 and 1,350 / 600 are both 2.25, so a quad this size overhangs the view on every side.
constexpr float OVER_HEIGHT = 1350.0f;

SceneImportC* make_nested_scene() {
  auto* importer = new SceneImportC();
  importer->create_file(0);
  SceneC* scene = importer->get_scene();
  scene->set_size(SCENE_WIDTH, SCENE_HEIGHT);
  scene->set_length(LENGTH);
  *scene->get_colour() = ColorC(0.0f, 0.0f, 0.25f, 1.0f);
  // The caller takes the importer over; the builders do this by adding it to the file list.
  return importer;
}

}  // namespace

DocumentC::DocumentC() {
  m_scene.set_size(SCENE_WIDTH, SCENE_HEIGHT);
  m_scene.set_timing(120, 4, 2, 4);
  m_scene.set_length(LENGTH);
  *m_scene.get_colour() = ColorC(0.0f, 0.0f, 0.0f, 1.0f);
}

FileHandleC* DocumentC::add_picture() {
  const std::string path = plugin_fixture::write_temp_file(
      "budget_picture.png",
      plugin_fixture::solid_png_file(PICTURE_SIDE, PICTURE_SIDE, 2, {255, 255, 255}));
  auto* importer = new PngImageImporter();
  const bool loaded = importer->load_file(path.c_str(), nullptr);
  // The temporary file is removed whether or not it loaded. On failure the importer is released
  // and the caller gets null, which make_trail accepts.
  std::remove(path.c_str());
  if (!loaded) {
    release_object(importer);
    return nullptr;
  }
  return m_files.add_file(importer, 0);
}

LayerC* DocumentC::add_layer(SceneC& scene, EffectC* effect) {
  LayerC* layer = LayerC::create(&scene);
  // The layer and the effect each need their own segment keys.
  make_visible(layer->get_time_segment());
  make_visible(effect->get_time_segment());
  layer->add_effect(effect);
  scene.add_layer(layer);
  return layer;
}

std::vector<uint8_t> DocumentC::save() {
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  document_writing::write_document(writer, m_scene, m_files);
  writer.close();
  return writer.get_bytes();
}

void DocumentC::write_when_asked(const std::string& name) {
  const char* folder = std::getenv("SORVANTE_BUDGET_DOCUMENTS");
  // When the variable is unset or empty, nothing is saved. A file that cannot be opened is also
  // skipped without a report.
  if (folder == nullptr || *folder == '\0') return;
  const std::vector<uint8_t> bytes = save();
  const std::string path = std::string(folder) + "/" + name + ".dmo";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

ExtendedImageEffect* make_trail(FileHandleC* image, float width, float height, int columns,
                                int rows) {
  auto* effect = new ExtendedImageEffect();
  if (image != nullptr) effect->set_default_file(0, image);
  // Scale is the target size over the picture side: 1,800 / 4 = 450 and 1,350 / 4 = 337.5. Without
  // an image, the 50-unit fill gives 36 and 27.
  const float side = image != nullptr ? static_cast<float>(PICTURE_SIDE) : 50.0f;
  ParamGroupC* transform = effect->get_param_group(ExtendedImageEffect::GROUP_TRANSFORM);
  set_vector(transform, TRANSFORM_POSITION, CENTRE);
  set_vector(transform, TRANSFORM_SCALE, Vector2C(width / side, height / side));
  ParamGroupC* render = effect->get_param_group(ExtendedImageEffect::GROUP_RENDER);
  // With depth testing and culling off, every overlapping sample is drawn in full.
  set_int(render, RenderParamGroup::DEPTH_TEST, 0);
  set_int(render, RenderParamGroup::CULL_FACE, 0);
  ParamGroupC* blur = effect->get_param_group(ExtendedImageEffect::GROUP_BLUR);
  set_int(blur, BlurParamGroup::PARAM_ENABLED, 1);
  // Columns and rows of frames give columns x rows samples, so a side of 4 gives 16.
  set_frames(blur, BlurParamGroup::PARAM_MOVE_X, columns);
  set_frames(blur, BlurParamGroup::PARAM_MOVE_Y, rows);
  return effect;
}

void build_view_filling_trail(DocumentC& document, int side) {
  FileHandleC* picture = document.add_picture();
  DocumentC::add_layer(document.scene(),
                       make_trail(picture, OVER_WIDTH, OVER_HEIGHT, side, side));
}

void build_doubling_scene_effects(DocumentC& document, int levels, int side) {
  FileHandleC* picture = document.add_picture();
  SceneC* outer = &document.scene();
  for (int level = 0; level < levels; ++level) {
    // Each level adds a new nested scene to the files, shows it twice in the current outer scene,
    // and then descends into it. With levels = 3, the deepest trail appears 2 x 2 x 2 = 8 times.
    FileHandleC* nested = document.files().add_file(make_nested_scene(), 0);
    for (int copy = 0; copy < 2; ++copy) {
      auto* effect = new SceneEffectC();
      effect->position()->set_val(0, CENTRE);
      effect->set_default_file(0, nested);
      DocumentC::add_layer(*outer, effect);
    }
    // From here, outer points into the nested importer's scene, which the file list holds.
    outer = SceneImportC::scene_of(nested->get_importable());
  }
  // Only the deepest scene holds the trail.
  DocumentC::add_layer(*outer, make_trail(picture, OVER_WIDTH, OVER_HEIGHT, side, side));
}

void build_scene_to_image_importers(DocumentC& document, int count, int side) {
  FileHandleC* picture = document.add_picture();
  // All the importers share this one nested scene, so the trail is built once and shown through
  // each importer.
  FileHandleC* nested = document.files().add_file(make_nested_scene(), 0);
  DocumentC::add_layer(*SceneImportC::scene_of(nested->get_importable()),
                       make_trail(picture, OVER_WIDTH, OVER_HEIGHT, side, side));
  for (int i = 0; i < count; ++i) {
    auto* importer = new SceneToImageImportC();
    importer->create_file(0);
    importer->set_source_file(nested);
    FileHandleC* image = document.files().add_file(importer, 0);
    auto* shown = new SimpleImageEffect();
    shown->set_default_file(0, image);
    set_vector(shown->get_param_group(SimpleImageEffect::GROUP_TRANSFORM), TRANSFORM_POSITION,
               CENTRE);
    // Each Simple Image layer goes on top of the previous ones in the document's own scene.
    DocumentC::add_layer(document.scene(), shown);
  }
}

}  // namespace budget_document
