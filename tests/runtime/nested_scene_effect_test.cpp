#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "composition_fixture.h"
#include "nested_scene_fixture.h"
#include "runtime/chunk_reader.h"
#include "runtime/class_registry.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/int_param.h"
#include "runtime/key_controller.h"
#include "runtime/layer.h"
#include "runtime/mem_chunk_reader.h"
#include "runtime/mem_chunk_writer.h"
#include "runtime/param_list_group.h"
#include "runtime/scene.h"
#include "runtime/scene_effect.h"
#include "runtime/scene_import.h"
#include "runtime/scene_to_image_import.h"
#include "runtime/time_segment.h"
#include "runtime/vector2_param.h"

using namespace nested_scene_test;

namespace {

// The fixture's saver numbers each handle just before writing it; a file that refers to a
// later file needs every number set first, as a document saver does.
std::vector<uint8_t> save_numbered(SceneC& scene, FileListC& files) {
  for (int i = 0; i < files.get_file_count(); ++i) files.get_file(i)->set_host_value(i);
  return composition_test::save_document(scene, files);
}

// Where each top-level chunk ends, walked over the headers (id, version, size, little-endian)
// after the magic; empty when they do not frame the document exactly.
std::set<size_t> top_level_chunk_ends(const std::vector<uint8_t>& bytes) {
  std::set<size_t> ends;
  size_t at = DOCUMENT_MAGIC_LENGTH;
  while (at + 12 <= bytes.size()) {
    const uint32_t size = static_cast<uint32_t>(bytes[at + 8]) | bytes[at + 9] << 8 |
                          bytes[at + 10] << 16 | static_cast<uint32_t>(bytes[at + 11]) << 24;
    if (size < 12 || size > bytes.size() - at) return {};
    at += size;
    ends.insert(at);
  }
  if (at != bytes.size()) return {};
  return ends;
}

// Loads every cut of the document (past its magic, short of its end). A cut right after a
// top-level chunk holds only whole chunks and must load (IO_OK or IO_END); any other falls
// inside a header or a field, or leaves a chunk claiming more bytes than remain (also just
// after one of its inner chunks), and must fail (IO_EOF or IO_READ_ERROR). Answers how many
// cuts loaded.
int expect_only_whole_chunk_cuts_load(const std::vector<uint8_t>& document,
                                      const std::function<int(const std::vector<uint8_t>&)>& load) {
  const std::set<size_t> ends = top_level_chunk_ends(document);
  EXPECT_FALSE(ends.empty());
  int loaded = 0;
  for (size_t length = DOCUMENT_MAGIC_LENGTH + 1; length < document.size(); ++length) {
    const std::vector<uint8_t> cut(document.begin(), document.begin() + static_cast<long>(length));
    const int status = load(cut);
    if (ends.count(length) != 0) {
      ++loaded;
      EXPECT_TRUE(status == IO_OK || status == IO_END) << "cut after a chunk, " << length << ": "
                                                       << status;
    } else {
      EXPECT_TRUE(status == IO_EOF || status == IO_READ_ERROR)
          << "cut inside a chunk, " << length << ": " << status;
    }
  }
  return loaded;
}

void expect_box(const Box2C& box, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(box.min.x, x0);
  EXPECT_FLOAT_EQ(box.min.y, y0);
  EXPECT_FLOAT_EQ(box.max.x, x1);
  EXPECT_FLOAT_EQ(box.max.y, y1);
}

}  // namespace

TEST(SceneEffect, MakesItsParameters) {
  SceneEffectC effect;
  EXPECT_EQ(effect.get_param_group_count(), 2);
  EXPECT_STREQ(effect.get_param_group(0)->get_name(), "Transform");
  EXPECT_EQ(effect.get_param_group(0)->get_id(), 0);
  EXPECT_STREQ(effect.get_param_group(1)->get_name(), "Attributes");
  EXPECT_EQ(effect.get_param_group(1)->get_id(), 1);
  EXPECT_EQ(effect.get_param_group(2), nullptr);
  EXPECT_STREQ(effect.position()->get_name(), "Position");
  EXPECT_EQ(effect.position()->get_style(), 0x81);
  EXPECT_STREQ(effect.scale()->get_name(), "Scale");
  EXPECT_EQ(effect.scale()->get_style(), 0x21);
  Vector2C scale;
  effect.scale()->get_val(0, scale);
  EXPECT_EQ(scale, Vector2C(1, 1));
  EXPECT_EQ(effect.scene_file()->get_class_filter(), CLASS_SCENE_IMPORT);
  EXPECT_EQ(effect.scene_file()->get_super_class_filter(), SUPERCLASS_NONE);
  IntParamC* clear = effect.clear_layout();
  EXPECT_STREQ(clear->get_name(), "Clear Layout");
  int value = 0;
  clear->get_val(0, value);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(clear->get_min(), 0);
  EXPECT_EQ(clear->get_max(), 1);
  EXPECT_EQ(effect.get_default_param(1), effect.position());
  EXPECT_EQ(effect.get_default_param(3), effect.scale());
  EXPECT_EQ(effect.get_default_param(2), nullptr);
  EXPECT_EQ(effect.get_class_id(), CLASS_SCENE_EFFECT);
  EXPECT_STREQ(effect.get_class_name(), "Scene Effect");
}

TEST(SceneEffect, WithoutSceneTheBoxIsTheScaledFiftySquare) {
  std::unique_ptr<SceneEffectC> effect(make_scene_effect(nullptr, Vector2C(100, 50), Vector2C(2, 0.5f)));
  effect->do_frame(0, nullptr, nullptr);
  expect_box(effect->get_bbox(), 50, 37.5f, 150, 62.5f);
  EXPECT_TRUE(effect->hit_test(Vector2C(100, 50)));
  EXPECT_TRUE(effect->hit_test(Vector2C(149, 62)));
  EXPECT_FALSE(effect->hit_test(Vector2C(151, 50)));
  EXPECT_FALSE(effect->hit_test(Vector2C(100, 63)));
}

TEST(SceneEffect, PlacesTheNestedSceneRectangle) {
  FileListC files;
  FileHandleC* scene = files.add_file(make_scene_import(640, 480, ColorC()), 0);
  std::unique_ptr<SceneEffectC> effect(make_scene_effect(scene, Vector2C(320, 240), Vector2C(1, 1)));
  effect->do_frame(0, nullptr, nullptr);
  expect_box(effect->get_bbox(), 0, 0, 640, 480);
  Matrix2x3C* m = effect->get_transform_matrix();
  EXPECT_EQ(Matrix2x3C::transform(*m, Vector2C(0, 0)), Vector2C(320, 240));
  EXPECT_TRUE(effect->hit_test(Vector2C(639, 479)));
  EXPECT_FALSE(effect->hit_test(Vector2C(-1, 10)));
}

TEST(SceneEffect, ZeroScaleDividesByNothing) {
  FileListC files;
  FileHandleC* scene = files.add_file(make_scene_import(640, 480, ColorC()), 0);
  for (const Vector2C& scale : {Vector2C(0, 0), Vector2C(0, 1), Vector2C(1, 0)}) {
    std::unique_ptr<SceneEffectC> effect(make_scene_effect(scene, Vector2C(10, 20), scale));
    effect->do_frame(0, nullptr, nullptr);
    const Box2C box = effect->get_bbox();
    EXPECT_TRUE(box.max.x - box.min.x == 0 || box.max.y - box.min.y == 0);
    EXPECT_FALSE(effect->hit_test(Vector2C(10, 20)));
  }
}

TEST(SceneEffect, UndoCopySharesTheGroups) {
  std::unique_ptr<SceneEffectC> effect(make_scene_effect(nullptr, Vector2C(5, 6), Vector2C(1, 1)));
  auto* copy = static_cast<SceneEffectC*>(effect->clone_for_undo());
  EXPECT_EQ(copy->get_param_group(0), effect->get_param_group(0));
  EXPECT_EQ(copy->get_param_group(1), effect->get_param_group(1));
  copy->release();  // must leave the shared groups alone (the sanitizer pass checks)
  auto* clone = static_cast<SceneEffectC*>(effect->clone());
  EXPECT_NE(clone->get_param_group(0), effect->get_param_group(0));
  Vector2C position;
  clone->position()->get_val(0, position);
  EXPECT_EQ(position, Vector2C(5, 6));
  clone->release();
}

TEST(SceneEffect, LoadPassesOtherChunksAndEndsWithEnd) {
  std::unique_ptr<SceneEffectC> effect(make_scene_effect(nullptr, Vector2C(7, 8), Vector2C(3, 4), 0));
  effect->set_name("nested");
  const std::vector<uint8_t> bytes = composition_test::save_object(*effect);
  SceneEffectC loaded;
  const composition_test::LoadResult result = composition_test::load_object(bytes, loaded);
  EXPECT_EQ(result.status, IO_END);
  EXPECT_EQ(result.depth_after, result.depth_before);
  EXPECT_STREQ(loaded.get_name(), "nested");
  Vector2C scale;
  loaded.scale()->get_val(0, scale);
  EXPECT_EQ(scale, Vector2C(3, 4));
  int clear = 1;
  loaded.clear_layout()->get_val(0, clear);
  EXPECT_EQ(clear, 0);
  EXPECT_TRUE(loaded.get_time_segment()->is_visible(10));
}

// A document using every chunk of the three classes: a Scene importer whose nested scene
// holds a Scene Effect (with an animated position) naming another Scene importer, a Scene to
// Image importer naming the first, and an outer Scene Effect.
TEST(NestedSceneDocument, LoadSaveRoundTripsByteForByte) {
  ClassRegistryC registry;
  register_scene_classes(registry);

  SceneC scene;
  FileListC files;
  SceneImportC* inner = make_scene_import(320, 240, ColorC(1, 0, 0, 1));
  inner->get_scene()->set_name("Inner");
  FileHandleC* inner_file = files.add_file(inner, 0);
  auto* image = new SceneToImageImportC();
  image->create_file(0);
  image->set_source_file(inner_file);
  files.add_file(image, 0);
  SceneImportC* leaf = make_scene_import(64, 64, ColorC(0, 1, 0, 1));
  leaf->get_scene()->set_name("Leaf");
  FileHandleC* leaf_file = files.add_file(leaf, 0);

  SceneEffectC* nested = make_scene_effect(leaf_file, Vector2C(32, 32), Vector2C(0.5f, 2), 0);
  nested->position()->add_flags(PARAM_ANIMATED);
  nested->position()->set_val(0, Vector2C(1, 2));
  nested->position()->set_val(100, Vector2C(3, 4));
  add_layer(*inner->get_scene(), nested);
  add_layer(scene, make_scene_effect(inner_file, Vector2C(320, 240), Vector2C(1, 1)))
      ->set_name("outer layer");

  const std::vector<uint8_t> first = save_numbered(scene, files);

  SceneC scene2;
  FileListC files2;
  composition_test::LoadResult loaded =
      composition_test::load_document(first, scene2, files2, registry);
  // The scene chunk ends the document, so closing it ends the walk.
  ASSERT_EQ(loaded.status, IO_END);
  ASSERT_TRUE(loaded.errors.empty()) << loaded.errors[0];
  ASSERT_EQ(files2.get_file_count(), 3);
  // The references were patched to the new handles.
  auto* image2 = static_cast<SceneToImageImportC*>(files2.get_file(1)->get_importable());
  EXPECT_EQ(image2->get_source_file(), files2.get_file(0));
  EXPECT_STREQ(image2->get_file_name(), "Scene to Image");
  auto* inner2 = static_cast<SceneImportC*>(files2.get_file(0)->get_importable());
  EXPECT_STREQ(inner2->get_file_name(), "Inner");
  auto* nested2 = static_cast<SceneEffectC*>(inner2->get_scene()->get_layer(0)->get_effect(0));
  EXPECT_EQ(nested2->scene_file()->get_file_handle(0), files2.get_file(2));
  Vector2C position;
  nested2->position()->get_val(50, position);
  EXPECT_NEAR(position.x, 2.0f, 0.5f);

  const std::vector<uint8_t> second = save_numbered(scene2, files2);
  EXPECT_EQ(first, second);

  SceneC scene3;
  FileListC files3;
  composition_test::load_document(second, scene3, files3, registry);
  EXPECT_EQ(save_numbered(scene3, files3), second);
}

TEST(NestedSceneDocument, SceneToImageStoresMinusOneWithoutSource) {
  auto image = std::make_unique<SceneToImageImportC>();
  image->create_file(0);
  const std::vector<uint8_t> bytes = composition_test::save_object(*image);
  SceneToImageImportC loaded;
  loaded.set_source_file(reinterpret_cast<FileHandleC*>(&loaded));  // must be cleared
  const composition_test::LoadResult result = composition_test::load_object(bytes, loaded);
  EXPECT_EQ(result.patch_count, 0);
  EXPECT_EQ(loaded.get_source_file(), nullptr);
  EXPECT_STREQ(loaded.get_file_name(), "Scene to Image");
}

// The effect's own chunks as a layer's effect chunk holds them, loaded from the top level of
// a document: three chunks, and only cuts after whole chunks load.
TEST(SceneEffect, ACutStreamLoadsOnlyWhenItEndsAfterAWholeChunk) {
  std::unique_ptr<SceneEffectC> source(make_scene_effect(nullptr, Vector2C(7, 8), Vector2C(3, 4), 0));
  source->set_name("cut");
  source->position()->add_flags(PARAM_ANIMATED);
  source->position()->set_val(0, Vector2C(1, 2));
  source->position()->set_val(100, Vector2C(3, 4));
  MemChunkWriterC writer;
  writer.open_memory(DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
  ASSERT_EQ(source->save(&writer), IO_OK);
  writer.close();
  const std::vector<uint8_t> saved = writer.get_bytes();
  ASSERT_EQ(top_level_chunk_ends(saved).size(), 3u);

  const auto load = [](const std::vector<uint8_t>& bytes) {
    SceneEffectC effect;
    MemChunkReaderC reader(nullptr);
    const int status =
        reader.open_memory(bytes.data(), bytes.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH);
    return status != IO_OK ? status : effect.load(&reader);
  };
  EXPECT_EQ(load(saved), IO_END);
  const std::vector<uint8_t> magic(saved.begin(), saved.begin() + DOCUMENT_MAGIC_LENGTH);
  EXPECT_EQ(load(magic), IO_EOF);
  EXPECT_EQ(expect_only_whole_chunk_cuts_load(saved, load), 2);

  // Cut after the base and the transform: both are read, the attributes keep their defaults.
  const size_t transform_end = *std::next(top_level_chunk_ends(saved).begin());
  const std::vector<uint8_t> two(saved.begin(), saved.begin() + static_cast<long>(transform_end));
  SceneEffectC effect;
  MemChunkReaderC reader(nullptr);
  ASSERT_EQ(reader.open_memory(two.data(), two.size(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), IO_OK);
  EXPECT_EQ(effect.load(&reader), IO_END);
  EXPECT_STREQ(effect.get_name(), "cut");
  Vector2C value;
  effect.position()->get_val(100, value);
  EXPECT_EQ(value, Vector2C(3, 4));
  int clear = 0;
  effect.clear_layout()->get_val(0, clear);
  EXPECT_EQ(clear, 1);
}

// The nested-scene document (three file entries and the scene), cut everywhere and walked as a
// player walks it: only cuts after a whole file entry or after the scene load.
TEST(NestedSceneDocument, ACutDocumentLoadsOnlyWhenItEndsAfterAWholeChunk) {
  ClassRegistryC registry;
  register_scene_classes(registry);
  SceneC scene;
  FileListC files;
  SceneImportC* inner = make_scene_import(320, 240, ColorC(1, 0, 0, 1));
  FileHandleC* inner_file = files.add_file(inner, 0);
  auto* image = new SceneToImageImportC();
  image->create_file(0);
  image->set_source_file(inner_file);
  files.add_file(image, 0);
  SceneImportC* leaf = make_scene_import(64, 64, ColorC(0, 1, 0, 1));
  FileHandleC* leaf_file = files.add_file(leaf, 0);
  SceneEffectC* nested = make_scene_effect(leaf_file, Vector2C(32, 32), Vector2C(0.5f, 2), 0);
  nested->scale()->add_flags(PARAM_ANIMATED);
  nested->scale()->set_val(0, Vector2C(1, 1));
  nested->scale()->set_val(50, Vector2C(2, 2));
  add_layer(*inner->get_scene(), nested);
  add_layer(scene, make_scene_effect(inner_file, Vector2C(320, 240), Vector2C(1, 1)));
  const std::vector<uint8_t> document = save_numbered(scene, files);
  ASSERT_EQ(top_level_chunk_ends(document).size(), 4u);

  const auto load = [&registry](const std::vector<uint8_t>& bytes) {
    SceneC loaded_scene;
    FileListC loaded_files;
    return composition_test::load_document(bytes, loaded_scene, loaded_files, registry).status;
  };
  EXPECT_EQ(load(document), IO_END);
  EXPECT_EQ(expect_only_whole_chunk_cuts_load(document, load), 3);
}
