// The show the demo embeds, as a document: made the same on every build, framed as the
// player reads it, and loaded with the classes the executable registers without a word of
// error, holding every effect, importer and parameter group of the image and blur classes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/foundation/loaded_objects.h"
#include "engine/foundation/object.h"
#include "engine/foundation/type_record.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/geometry.h"
#include "engine/scene/image.h"
#include "engine/scene/node.h"
#include "engine/scene/render_state.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/zbuffer_state.h"
#include "engine/surfaces/bezier_mesh.h"
#include "player/builtin_classes.h"
#include "player_fixture.h"
#include "plugins/image/jpg_image_importer.h"
#include "plugins/image/render_state_effect.h"
#include "plugins/image/texture_image_importable.h"
#include "plugins/scene/player_attributes_group.h"
#include "plugins/scene/ulk_player_effect.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "runtime/chunk_reader.h"
#include "runtime/color_param.h"
#include "runtime/effect.h"
#include "runtime/file_handle.h"
#include "runtime/file_list.h"
#include "runtime/file_param.h"
#include "runtime/float_param.h"
#include "runtime/importable.h"
#include "runtime/int_param.h"
#include "runtime/key.h"
#include "runtime/key_controller.h"
#include "runtime/layer.h"
#include "runtime/param.h"
#include "runtime/param_group.h"
#include "runtime/player.h"
#include "runtime/plugin_dll.h"
#include "runtime/scene.h"
#include "runtime/scene_import.h"
#include "tools/show_builder/puppet_scene.h"
#include "tools/show_builder/sparks_scene.h"

namespace {

using player_test::TempDir;

std::vector<uint8_t> build_show(const TempDir& dir, const std::string& name) {
  std::string output;
  const int code = player_test::run_program(
      {SORVANTE_SHOW_BUILDER, dir / name, std::to_string(SORVANTE_SHOW_SECONDS)}, dir.path(), {},
      output);
  EXPECT_EQ(code, 0) << output;
  return player_test::read_file(dir / name);
}

uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// An int parameter's value at time 0; -1 for another kind.
int int_value(ParamC* param) {
  if (param == nullptr || param->get_type() != PARAM_TYPE_INT) return -1;
  int value = -1;
  static_cast<IntParamC*>(param)->get_val(0, value);
  return value;
}

struct TopLevel {
  int chunks = 0;
  int file_entries = 0;
  int folders = 0;
  bool framed = true;  // every chunk lies inside the document
  std::vector<uint32_t> ids;
};

TopLevel top_level(const std::vector<uint8_t>& bytes) {
  TopLevel result;
  size_t at = DOCUMENT_MAGIC_LENGTH;
  while (at + 12 <= bytes.size()) {
    const uint32_t id = u32_at(bytes, at);
    const uint32_t version = u32_at(bytes, at + 4);
    const uint32_t size = u32_at(bytes, at + 8);
    if (size < 12 || size > bytes.size() - at) {
      result.framed = false;
      break;
    }
    ++result.chunks;
    result.ids.push_back(id);
    if (id == 0x1000) {
      ++result.file_entries;
      if (version == 0x10001 && size >= 16 && (u32_at(bytes, at + 12) & 1) != 0) ++result.folders;
    }
    at += size;
  }
  if (at != bytes.size()) result.framed = false;
  return result;
}

// The player set up as the executable sets it up: its built-in classes and the blur module.
class ShowLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("SORVANTE_UNATTENDED", "window", 1);
    player = std::make_unique<PlayerC>();
    player->init(nullptr, false);
    register_builtin_classes(*player);
    ASSERT_TRUE(blur.load(SORVANTE_BLUR_MODULE));
    for (int i = 0; i < blur.get_classdesc_count(); ++i) {
      player->register_class(blur.get_classdesc(i));
    }
  }
  void TearDown() override { player.reset(); }

  // The classes of every effect in the scene and, through the Scene files, the nested ones.
  void collect(SceneC* scene, std::set<std::string>& effects, std::vector<EffectC*>& all) {
    for (int i = 0; i < scene->get_layer_count(); ++i) {
      LayerC* layer = scene->get_layer(i);
      for (int j = 0; j < layer->get_effect_count(); ++j) {
        EffectC* effect = layer->get_effect(j);
        effects.insert(effect->get_class_name());
        all.push_back(effect);
      }
    }
  }

  // The scene importer of the file of that name, or null.
  UlkSceneImporter* scene_file(const char* name) {
    FileListC* files = player->get_file_list();
    for (int i = 0; i < files->get_file_count(); ++i) {
      auto* importer = dynamic_cast<UlkSceneImporter*>(files->get_file(i)->get_importable());
      if (importer != nullptr && std::string(importer->get_file_name()) == name) return importer;
    }
    return nullptr;
  }

  // How many objects of each class key the importer's stream loaded.
  static std::map<std::string, int> loaded_classes(UlkSceneImporter* importer) {
    std::map<std::string, int> classes;
    if (importer == nullptr || importer->GetLoadedObjects() == nullptr) return classes;
    const zel::LoadedObjects& loaded = *importer->GetLoadedObjects();
    for (int32_t i = 0; i < loaded.GetCount(); ++i) {
      if (zel::Object* object = loaded.Get(i)) ++classes[object->GetTypeRecord().GetName()];
    }
    return classes;
  }

  // The scene player layer's effect that shows the importer's file, or null.
  UlkPlayerEffect* view_of(UlkSceneImporter* importer) {
    SceneC* scene = player->get_scene();
    for (int i = 0; i < scene->get_layer_count(); ++i) {
      LayerC* layer = scene->get_layer(i);
      for (int j = 0; j < layer->get_effect_count(); ++j) {
        auto* view = dynamic_cast<UlkPlayerEffect*>(layer->get_effect(j));
        if (view == nullptr) continue;
        auto* source = static_cast<FileParamC*>(
            view->get_param_group(1)->get_parameter(PlayerAttributesGroup::PARAM_SCENE));
        if (source->get_type() != PARAM_TYPE_FILE) continue;
        FileHandleC* shown = source->get_file_handle(0);
        if (shown != nullptr && shown->get_importable() == importer) return view;
      }
    }
    return nullptr;
  }

  // The importable of the picture file of that name, or null.
  TextureImageImportable* picture_file(const char* name) {
    FileListC* files = player->get_file_list();
    for (int i = 0; i < files->get_file_count(); ++i) {
      auto* picture = dynamic_cast<TextureImageImportable*>(files->get_file(i)->get_importable());
      if (picture != nullptr && std::string(picture->get_file_name()) == name) return picture;
    }
    return nullptr;
  }

  // The loaded picture of the first texture of the sparks scene's geometry of that name, after
  // the scene's render states are resolved: null, with a failure, when there is none.
  TextureImageImportable* sparks_texture_picture(const char* geometry_name) {
    UlkSceneImporter* importer = scene_file("sparks.ulk");
    EXPECT_NE(importer, nullptr);
    if (importer == nullptr || importer->GetRoot().Get() == nullptr) return nullptr;
    auto* geometry = static_cast<zel::Geometry*>(
        zel::Object::CastTo(importer->GetRoot()->FindByName(geometry_name), zel::Geometry::TYPE));
    EXPECT_NE(geometry, nullptr) << geometry_name;
    if (geometry == nullptr) return nullptr;
    zel::Spatial::UpdateRenderStates(importer->GetRoot().Get(), nullptr);
    auto* textures = static_cast<zel::TextureState*>(zel::Object::CastTo(
        geometry->GetResolvedStates()[zel::RenderState::TEXTURE].Get(), zel::TextureState::TYPE));
    if (textures == nullptr || !textures->Textures[0] ||
        textures->Textures[0]->GetImage() == nullptr ||
        textures->Textures[0]->GetImage()->GetName() == nullptr) {
      ADD_FAILURE() << geometry_name << " has no picture";
      return nullptr;
    }
    const char* picture_name = textures->Textures[0]->GetImage()->GetName();
    TextureImageImportable* picture = picture_file(picture_name);
    EXPECT_NE(picture, nullptr) << picture_name;
    if (picture == nullptr) return nullptr;
    EXPECT_TRUE(picture->is_loaded()) << picture_name;
    return picture->is_loaded() ? picture : nullptr;
  }

  PluginDllC blur;  // outlives the player, which holds its objects
  std::unique_ptr<PlayerC> player;
};

// Every geometry that draws below the spatial, the children of every node included, whichever
// a switch or a level-of-detail node shows; a Bezier mesh draws through its tessellated mesh.
void collect_geometry(zel::Spatial* spatial, std::vector<zel::Geometry*>& out) {
  if (spatial == nullptr) return;
  if (auto* surface = static_cast<zel::BezierMesh*>(
          zel::Object::CastTo(spatial, zel::BezierMesh::TYPE))) {
    out.push_back(surface->GetMesh());
  } else if (auto* geometry = static_cast<zel::Geometry*>(
                 zel::Object::CastTo(spatial, zel::Geometry::TYPE))) {
    out.push_back(geometry);
  }
  if (auto* node = static_cast<zel::Node*>(zel::Object::CastTo(spatial, zel::Node::TYPE))) {
    for (int32_t i = 0; i < node->GetQuantity(); ++i) {
      collect_geometry(node->GetChild(i).Get(), out);
    }
  }
}

TEST(ShowDocument, TwoBuildsGiveTheSameBytesAsTheEmbeddedShow) {
  TempDir dir;
  const std::vector<uint8_t> first = build_show(dir, "first.dmo");
  const std::vector<uint8_t> second = build_show(dir, "second.dmo");
  ASSERT_GT(first.size(), 10000u);
  EXPECT_TRUE(first == second);
  EXPECT_TRUE(first == player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo"));
}

TEST(ShowDocument, TopLevelChunksAreFileEntriesThenSceneMusicAndDevice) {
  TempDir dir;
  const std::vector<uint8_t> document = build_show(dir, "show.dmo");
  ASSERT_GT(document.size(), static_cast<size_t>(DOCUMENT_MAGIC_LENGTH));
  EXPECT_EQ(std::memcmp(document.data(), DOCUMENT_MAGIC, DOCUMENT_MAGIC_LENGTH), 0);
  const TopLevel top = top_level(document);
  EXPECT_TRUE(top.framed);
  EXPECT_GE(top.chunks, 154);
  EXPECT_EQ(top.file_entries, top.chunks - 3);
  EXPECT_GE(top.folders, 5);
  ASSERT_GE(top.ids.size(), 3u);
  EXPECT_EQ(top.ids[top.ids.size() - 3], 0x2000u);
  EXPECT_EQ(top.ids[top.ids.size() - 2], 0x4000u);
  EXPECT_EQ(top.ids[top.ids.size() - 1], 0x5000u);
}

TEST_F(ShowLoad, LoadsWithoutErrorsAndHoldsEveryClass) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_FALSE(document.empty());
  ::testing::internal::CaptureStderr();
  const int status = player->load_document_from_memory(document.data(), document.size());
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, IO_OK);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(player->get_music_file_name(), "music.mp3");

  SceneC* scene = player->get_scene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->get_length(), SORVANTE_SHOW_SECONDS * 2048);

  std::set<std::string> effects;
  std::vector<EffectC*> all;
  collect(scene, effects, all);
  std::set<std::string> importers;
  int folders = 0;
  bool png = false, jpeg = false, jp2 = false, j2k = false;
  FileListC* files = player->get_file_list();
  for (int i = 0; i < files->get_file_count(); ++i) {
    FileHandleC* handle = files->get_file(i);
    ASSERT_NE(handle, nullptr) << i;
    if ((handle->get_kind() & FILE_KIND_FOLDER) != 0) {
      ++folders;
      continue;
    }
    ImportableC* importable = handle->get_importable();
    ASSERT_NE(importable, nullptr) << i;
    const std::string name = importable->get_class_name();
    importers.insert(name);
    if (name == "Scene") collect(static_cast<SceneImportC*>(importable)->get_scene(), effects, all);
    if (name == "VRK PNG Image" || name == "VRK JPG Image") {
      auto* image = static_cast<TextureImageImportable*>(importable);
      EXPECT_TRUE(image->is_loaded()) << i;
      const uint8_t* head = image->get_stored_bytes();
      ASSERT_GE(image->get_stored_size(), 12u) << i;
      png = png || name == "VRK PNG Image";
      jpeg = jpeg || (head[0] == 0xFF && head[1] == 0xD8);
      j2k = j2k || (head[0] == 0xFF && head[1] == 0x4F);
      jp2 = jp2 || (head[4] == 'j' && head[5] == 'P');
    }
  }
  EXPECT_GE(folders, 5);
  EXPECT_TRUE(png && jpeg && jp2 && j2k);
  EXPECT_EQ(importers, (std::set<std::string>{"VRK PNG Image", "VRK JPG Image", "Scene",
                                              "Scene to Image", "VRK ULK Scene"}));
  EXPECT_EQ(effects, (std::set<std::string>{"VRK Simple Image", "VRK Extended Image",
                                            "VRK Render State", "Blur", "Scene Effect",
                                            "VRK ULK Player"}));

  // Every state group of the Render State effect is set somewhere; the Extended Image's
  // border and blur groups are switched on somewhere; some parameters are animated.
  std::set<int> states;
  bool border = false, trail = false;
  int animated = 0;
  for (EffectC* effect : all) {
    const std::string name = effect->get_class_name();
    if (name == "VRK Render State") {
      for (const auto& entry : static_cast<RenderStateEffect*>(effect)->get_entries()) {
        if (entry.active) states.insert(entry.type);
      }
    }
    for (int g = 0; g < effect->get_param_group_count(); ++g) {
      ParamGroupC* group = effect->get_param_group(g);
      for (int p = 0; p < group->get_parameter_count(); ++p) {
        if ((group->get_parameter(p)->get_flags() & PARAM_ANIMATED) != 0) ++animated;
      }
    }
    if (name == "VRK Extended Image") {
      border = border || int_value(effect->get_param_group(3)->get_parameter(0)) == 1;
      trail = trail || int_value(effect->get_param_group(4)->get_parameter(0)) == 1;
    }
  }
  EXPECT_EQ(states.size(), 15u);
  EXPECT_TRUE(border);
  EXPECT_TRUE(trail);
  EXPECT_GT(animated, 50);
}

// The 3D scene comes back from the document's own scene stream: its camera, the engine
// classes that draw and move it, and a player layer showing it, whose exposed parameters bind
// the panel's image to the document's first plasma picture.
TEST_F(ShowLoad, TheSceneLayerShowsAStoredSceneOfTheEngineClasses) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  UlkSceneImporter* importer = nullptr;
  FileListC* files = player->get_file_list();
  for (int i = 0; i < files->get_file_count() && importer == nullptr; ++i) {
    importer = dynamic_cast<UlkSceneImporter*>(files->get_file(i)->get_importable());
  }
  ASSERT_NE(importer, nullptr);
  EXPECT_STREQ(importer->get_file_name(), "machine.ulk");
  ASSERT_NE(importer->GetRoot().Get(), nullptr);
  EXPECT_EQ(importer->GetCameraCount(), 1);
  ASSERT_NE(importer->GetLoadedObjects(), nullptr);
  std::map<std::string, int> classes;
  const zel::LoadedObjects& loaded = *importer->GetLoadedObjects();
  for (int32_t i = 0; i < loaded.GetCount(); ++i) {
    if (zel::Object* object = loaded.Get(i)) ++classes[object->GetTypeRecord().GetName()];
  }
  for (const char* key : {"ZelCameraNode", "ZelDirectionalLight", "ZelMaterialState",
                          "ZelEffectModel", "ZelBezierMesh", "ZelEffectMetaballs",
                          "ZelEffectSpikes", "ZelTextureState", "ZelTexture", "ZelImage"}) {
    EXPECT_GE(classes[key], 1) << key;
  }
  EXPECT_GE(classes["ZelKeyframeController"], 5);

  // The player layer whose scene source is that file.
  UlkPlayerEffect* view = nullptr;
  SceneC* scene = player->get_scene();
  for (int i = 0; i < scene->get_layer_count() && view == nullptr; ++i) {
    LayerC* layer = scene->get_layer(i);
    for (int j = 0; j < layer->get_effect_count() && view == nullptr; ++j) {
      auto* candidate = dynamic_cast<UlkPlayerEffect*>(layer->get_effect(j));
      if (candidate == nullptr) continue;
      auto* source = static_cast<FileParamC*>(candidate->get_param_group(1)->get_parameter(
          PlayerAttributesGroup::PARAM_SCENE));
      ASSERT_EQ(source->get_type(), PARAM_TYPE_FILE);
      FileHandleC* shown = source->get_file_handle(0);
      if (shown != nullptr && shown->get_importable() == importer) view = candidate;
    }
  }
  ASSERT_NE(view, nullptr);

  // The texture's group holds the image's file parameter, pointing at the picture file.
  FileParamC* image = nullptr;
  for (int g = 2; g < view->get_param_group_count() && image == nullptr; ++g) {
    ParamGroupC* group = view->get_param_group(g);
    if (group == nullptr || std::string(group->get_name()) != "panel texture") continue;
    for (int p = 0; p < group->get_parameter_count() && image == nullptr; ++p) {
      ParamC* param = group->get_parameter(p);
      if (param->get_type() == PARAM_TYPE_FILE && std::string(param->get_name()) == "Image") {
        image = static_cast<FileParamC*>(param);
      }
    }
  }
  ASSERT_NE(image, nullptr);
  FileHandleC* picture = image->get_file_handle(0);
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->get_importable(), nullptr);
  EXPECT_STREQ(picture->get_importable()->get_file_name(), "plasma_00.png");
}

// Each of the other scenes comes back from its stream with the engine classes it is made of,
// and a player layer shows it.
TEST_F(ShowLoad, EveryStoredSceneComesBackWithItsClasses) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  struct Expected {
    const char* file;
    std::vector<const char*> keys;
  };
  const Expected scenes[] = {
      {"sparks.ulk",
       {"ZelCameraNode", "ZelEffectStream", "ZelEffectBillboard", "ZelEffectBillboardWithTrail",
        "ZelEffectTCBCurveField", "ZelEffectTCBCurveMorph", "ZelEffectTexDisplacement",
        "ZelEffectTexTransformer", "ZelParticles", "ZelParticleController", "ZelBlendingState",
        "ZelPointLight", "ZelTexture", "ZelImage", "ZelFloatVantController"}},
      {"garden.ulk",
       {"ZelCameraNode", "ZelTerrainPage", "ZelClodMesh", "ZelDlodNode", "ZelSwitchNode",
        "ZelBillboardNode", "ZelPlanarShadow", "ZelFogState", "ZelDirectionalLight"}},
      {"puppet.ulk",
       {"ZelCameraNode", "ZelSkinController", "ZelIKController", "ZelIKJoint", "ZelIKGoal",
        "ZelColorRGBVantController", "ZelKeyframeController", "ZelMorphVantController",
        "ZelSpotLight", "ZelLightTargetNode", "ZelEulerVantController",
        "ZelFloatVantController"}},
  };
  for (const Expected& expected : scenes) {
    SCOPED_TRACE(expected.file);
    UlkSceneImporter* importer = scene_file(expected.file);
    ASSERT_NE(importer, nullptr);
    ASSERT_NE(importer->GetRoot().Get(), nullptr);
    EXPECT_GE(importer->GetCameraCount(), 1);
    std::map<std::string, int> classes = loaded_classes(importer);
    for (const char* key : expected.keys) EXPECT_GE(classes[key], 1) << key;
    EXPECT_NE(view_of(importer), nullptr);
  }
}

// The scenes' track controllers follow the player's exposed parameters, which the bind pass
// made and the builder keyed on the beats: they come back keyed, with the values the scenes'
// checks count on.
TEST_F(ShowLoad, ExposedParametersComeBackKeyedOnTheBeats) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  struct Keyed {
    const char* file;
    const char* group;
    const char* parameter;
    double beat;
    std::vector<float> value;  // one float, or a colour's red, green and blue
  };
  const Keyed cases[] = {
      {"puppet.ulk", "lantern", "glow", 98.1,
       {puppet_scene::kGlowOnRed, puppet_scene::kGlowOnGreen, puppet_scene::kGlowOnBlue}},
      {"puppet.ulk", "lantern", "glow", 98.6,
       {puppet_scene::kGlowOffRed, puppet_scene::kGlowOffGreen, puppet_scene::kGlowOffBlue}},
      {"puppet.ulk", puppet_scene::kSwingGroup, puppet_scene::kSwingParam, 98,
       {puppet_scene::kSwingDegrees}},
      {"puppet.ulk", puppet_scene::kSwingGroup, puppet_scene::kSwingParam, 100,
       {-puppet_scene::kSwingDegrees}},
      {"sparks.ulk", sparks_scene::kBeaconGroup, sparks_scene::kBeaconWidth, 3,
       {sparks_scene::kBeaconSmall}},
      {"sparks.ulk", sparks_scene::kBeaconGroup, sparks_scene::kBeaconHeight, 6,
       {sparks_scene::kBeaconLarge}},
      {"sparks.ulk", sparks_scene::kMorphGroup, sparks_scene::kMorphParameter, 3, {3.0f}},
      {"sparks.ulk", sparks_scene::kMorphGroup, sparks_scene::kMorphParameter, 6.5, {7.0f}},
  };
  for (const Keyed& keyed : cases) {
    SCOPED_TRACE(std::string(keyed.file) + " " + keyed.group + "/" + keyed.parameter + " at " +
                 std::to_string(keyed.beat));
    UlkPlayerEffect* view = view_of(scene_file(keyed.file));
    ASSERT_NE(view, nullptr);
    ParamC* param = nullptr;
    for (int g = 2; g < view->get_param_group_count() && param == nullptr; ++g) {
      ParamGroupC* group = view->get_param_group(g);
      if (group == nullptr || std::string(group->get_name()) != keyed.group) continue;
      for (int p = 0; p < group->get_parameter_count() && param == nullptr; ++p) {
        if (std::string(group->get_parameter(p)->get_name()) == keyed.parameter) {
          param = group->get_parameter(p);
        }
      }
    }
    ASSERT_NE(param, nullptr);
    EXPECT_NE(param->get_flags() & PARAM_ANIMATED, 0u);
    const int tick = static_cast<int>(keyed.beat * 1024);
    if (keyed.value.size() == 3) {
      ASSERT_EQ(param->get_type(), PARAM_TYPE_COLOR);
      ColorC colour;
      static_cast<ColorParamC*>(param)->get_val(tick, colour);
      EXPECT_NEAR(colour.r, keyed.value[0], 1e-3);
      EXPECT_NEAR(colour.g, keyed.value[1], 1e-3);
      EXPECT_NEAR(colour.b, keyed.value[2], 1e-3);
    } else {
      ASSERT_EQ(param->get_type(), PARAM_TYPE_FLOAT);
      float value = 0.0f;
      static_cast<FloatParamC*>(param)->get_val(tick, value);
      EXPECT_NEAR(value, keyed.value[0], 1e-3);
    }
  }
}

// The Size parameter of the layer's one Blur effect; null when the scene has no such layer.
IntParamC* blur_size(SceneC* scene, const char* layer_name) {
  for (int i = 0; i < scene->get_layer_count(); ++i) {
    LayerC* layer = scene->get_layer(i);
    if (std::string(layer->get_name()) != layer_name || layer->get_effect_count() != 1) continue;
    EffectC* blur = layer->get_effect(0);
    if (std::string(blur->get_class_name()) != "Blur") return nullptr;
    ParamGroupC* attributes = blur->get_param_group(1);
    for (int p = 0; attributes != nullptr && p < attributes->get_parameter_count(); ++p) {
      ParamC* param = attributes->get_parameter(p);
      if (std::string(param->get_name()) == "Size") {
        return param->get_type() == PARAM_TYPE_INT ? static_cast<IntParamC*>(param) : nullptr;
      }
    }
  }
  return nullptr;
}

struct SizeAt {
  double beat;
  int size;
};

void expect_sizes(IntParamC* size, std::initializer_list<SizeAt> rows) {
  for (const SizeAt& row : rows) {
    SCOPED_TRACE(row.beat);
    int value = -1;
    size->get_val(static_cast<int>(row.beat * 1024), value);
    EXPECT_EQ(value, row.size);
  }
}

// The trails' Blur Effect softens the lower half more and more up to beat 32, then less: its
// Size, an int, counts linearly from 0 at beat 24 to 12 at beat 32 and down to 4 at beat 40,
// each value cut to the whole number below (1.5 a beat, then 1 a beat). Between keys the times
// are those where the exact value lies halfway between two whole numbers, so that no rounding
// decides the cut.
TEST_F(ShowLoad, TheTrailsBlurGrowsUpToBeat32ThenShrinks) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  IntParamC* size = blur_size(player->get_scene(), "Soft");
  ASSERT_NE(size, nullptr);
  expect_sizes(size, {{24, 0}, {25, 1}, {27, 4}, {29, 7}, {31, 10}, {32, 12},
                      {33.5, 10}, {35.5, 8}, {37.5, 6}, {39.5, 4}, {40, 4}});
}

// The grid's Pulse blur is 0 through every even beat from 84 on, 10 on the odd beat after it,
// and fades linearly back to 0 over that odd beat (10 down to 0 in a beat, cut to the whole
// number below), every two beats to the grid's end at beat 96.
TEST_F(ShowLoad, TheGridsPulseJumpsOnTheOddBeatsAndFadesOverThem) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  IntParamC* size = blur_size(player->get_scene(), "Pulse");
  ASSERT_NE(size, nullptr);
  expect_sizes(size, {{84, 0}, {84.5, 0}, {84.999, 0}, {85, 10}, {85.25, 7}, {85.75, 2},
                      {86, 0}, {86.5, 0}, {87, 10}, {87.25, 7}, {87.75, 2}, {88, 0},
                      {94.5, 0}, {95, 10}, {95.25, 7}, {95.75, 2}});
}

}  // namespace

namespace {

// Each scene's surfaces lie in front of and behind one another as the camera moves: every one
// tests depth, and every one that is not added onto what lies behind it (a glow) hides what
// comes after it.
TEST_F(ShowLoad, EverySurfaceTestsDepthAndEveryOpaqueOneWritesIt) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  for (const char* file : {"sparks.ulk", "garden.ulk", "machine.ulk", "puppet.ulk"}) {
    SCOPED_TRACE(file);
    UlkSceneImporter* importer = scene_file(file);
    ASSERT_NE(importer, nullptr);
    zel::Node* root = importer->GetRoot().Get();
    ASSERT_NE(root, nullptr);
    zel::Spatial::UpdateRenderStates(root, nullptr);
    std::vector<zel::Geometry*> surfaces;
    collect_geometry(root, surfaces);
    EXPECT_GE(surfaces.size(), 4u);
    int glows = 0;
    for (zel::Geometry* surface : surfaces) {
      ASSERT_NE(surface, nullptr);
      SCOPED_TRACE(surface->GetName() != nullptr ? surface->GetName() : "(unnamed)");
      ASSERT_TRUE(surface->HasResolvedStates());
      auto* depth = static_cast<zel::ZBufferState*>(
          surface->GetResolvedStates()[zel::RenderState::ZBUFFER].Get());
      auto* blending = static_cast<zel::BlendingState*>(
          surface->GetResolvedStates()[zel::RenderState::BLENDING].Get());
      ASSERT_NE(depth, nullptr);
      ASSERT_NE(blending, nullptr);
      EXPECT_EQ(depth->Enabled, 1);
      EXPECT_EQ(depth->Compare, zel::RenderState::LEQUAL);
      EXPECT_EQ(depth->Writable, blending->Enabled != 0 ? 0 : 1);
      glows += blending->Enabled != 0 ? 1 : 0;
    }
    // Only the opening's glow is added onto the night.
    EXPECT_EQ(glows > 0, std::string(file) == "sparks.ulk");
  }
}

// The figure's hand reaches for a ball: every corner of its mesh lies at one distance from its
// middle, and its normal points straight out there, as no box's does.
TEST_F(ShowLoad, ThePuppetReachesForABall) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  UlkSceneImporter* importer = scene_file("puppet.ulk");
  ASSERT_NE(importer, nullptr);
  ASSERT_NE(importer->GetRoot().Get(), nullptr);
  auto* ball = static_cast<zel::TriMesh*>(
      zel::Object::CastTo(importer->GetRoot()->FindByName("ball"), zel::TriMesh::TYPE));
  ASSERT_NE(ball, nullptr);
  ASSERT_NE(ball->GetVertexContainer(), nullptr);
  ASSERT_NE(ball->GetNormalContainer(), nullptr);
  const std::vector<zel::Vector3f>& corners = ball->GetVertexContainer()->Elements();
  const std::vector<zel::Vector3f>& normals = ball->GetNormalContainer()->Elements();
  ASSERT_EQ(corners.size(), normals.size());
  ASSERT_GT(corners.size(), 100u);
  const auto length = [](const zel::Vector3f& v) {
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
  };
  const float radius = length(corners[0]);
  EXPECT_GT(radius, 0.2f);
  for (size_t i = 0; i < corners.size(); ++i) {
    SCOPED_TRACE(i);
    const zel::Vector3f& p = corners[i];
    const zel::Vector3f& n = normals[i];
    EXPECT_NEAR(length(p), radius, 1e-4f * radius);
    EXPECT_NEAR((p.X * n.X + p.Y * n.Y + p.Z * n.Z) / (length(p) * length(n)), 1.0f, 1e-4f);
  }
}

// The opening's halo is a turning square that glows onto the night: its picture fades to black
// before the square's border, so no straight edge shows, and still glows in its middle.
TEST_F(ShowLoad, TheSparksHaloFadesOutBeforeItsBorder) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  TextureImageImportable* picture = sparks_texture_picture("halo");
  ASSERT_NE(picture, nullptr);
  const int width = picture->get_data_width(), height = picture->get_data_height();
  const int bytes = picture->get_bytes_per_pixel();
  ASSERT_GE(bytes, 3);
  ASSERT_GE(width, 16);
  ASSERT_GE(height, 16);
  const auto* pixels = static_cast<const uint8_t*>(picture->get_data());
  ASSERT_NE(pixels, nullptr);
  int lit_near_border = 0, brightest = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * bytes;
      const int value = std::max({p[0], p[1], p[2]});
      brightest = std::max(brightest, value);
      // From 0.48 of the side from the middle on: the border and a band inside it.
      const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
      if (std::sqrt(dx * dx + dy * dy) >= 0.48 && value > 0) ++lit_near_border;
    }
  }
  EXPECT_EQ(lit_near_border, 0);
  EXPECT_GE(brightest, 128);
}

}  // namespace

namespace {

// The opening's floor is a field of boxes as high as its picture's alpha: the picture keeps
// four bytes a pixel, which the boxes read, and its alpha rolls, so the boxes stand at
// different heights.
TEST_F(ShowLoad, TheSparksFloorIsRaisedFromItsPicture) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  TextureImageImportable* picture = sparks_texture_picture("floor");
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->get_bytes_per_pixel(), 4) << picture->get_file_name();
  const auto* pixels = static_cast<const uint8_t*>(picture->get_data());
  ASSERT_NE(pixels, nullptr);
  const size_t count = static_cast<size_t>(picture->get_data_width()) *
                       static_cast<size_t>(picture->get_data_height());
  ASSERT_GT(count, 0u);
  int lowest = 255, highest = 0;
  for (size_t i = 0; i < count; ++i) {
    lowest = std::min<int>(lowest, pixels[i * 4 + 3]);
    highest = std::max<int>(highest, pixels[i * 4 + 3]);
  }
  EXPECT_GE(highest - lowest, 128);
}

}  // namespace

namespace {

// How far apart two pictures of one size are: the mean difference of their channels.
double picture_distance(TextureImageImportable* a, TextureImageImportable* b) {
  const int width = a->get_data_width(), height = a->get_data_height();
  const int bytes = std::min(a->get_bytes_per_pixel(), 3);
  const auto* pa = static_cast<const uint8_t*>(a->get_data());
  const auto* pb = static_cast<const uint8_t*>(b->get_data());
  if (pa == nullptr || pb == nullptr || b->get_data_width() != width ||
      b->get_data_height() != height || b->get_bytes_per_pixel() != a->get_bytes_per_pixel()) {
    ADD_FAILURE() << a->get_file_name() << " and " << b->get_file_name() << " differ in kind";
    return 0.0;
  }
  double sum = 0.0;
  for (int i = 0; i < width * height; ++i) {
    for (int c = 0; c < bytes; ++c) {
      sum += std::abs(pa[i * a->get_bytes_per_pixel() + c] - pb[i * a->get_bytes_per_pixel() + c]);
    }
  }
  return sum / (static_cast<double>(width) * height * bytes);
}

// A flipbook of the show goes from its last picture back to its first as smoothly as from one
// picture to the next: over two rounds of its loop, no step between the pictures it shows, one
// key apart, is half as large again as the middle step. A loop that drops its last picture, or
// pictures that do not come round with the loop, show a jump where the loop starts again.
TEST_F(ShowLoad, FlipbooksLoopWithoutASeam) {
  const std::vector<uint8_t> document = player_test::read_file(SORVANTE_RESOURCE_DIR "/demo.dmo");
  ASSERT_EQ(player->load_document_from_memory(document.data(), document.size()), IO_OK);
  SceneC* scene = player->get_scene();
  int flipbooks = 0;
  for (int i = 0; i < scene->get_layer_count(); ++i) {
    LayerC* layer = scene->get_layer(i);
    for (int j = 0; j < layer->get_effect_count(); ++j) {
      EffectC* effect = layer->get_effect(j);
      for (int g = 0; g < effect->get_param_group_count(); ++g) {
        ParamGroupC* group = effect->get_param_group(g);
        for (int p = 0; p < group->get_parameter_count(); ++p) {
          ParamC* param = group->get_parameter(p);
          KeyControllerC* keys = param->get_controller();
          if (param->get_type() != PARAM_TYPE_FILE || keys == nullptr || keys->get_key_count() < 8) {
            continue;
          }
          SCOPED_TRACE(layer->get_name());
          ++flipbooks;
          auto* source = static_cast<FileParamC*>(param);
          const int first = keys->get_min_time(), range = keys->get_max_time() - first;
          const int step = keys->get_key(1)->time() - first;
          ASSERT_GT(step, 0);
          std::vector<double> steps;
          TextureImageImportable* shown = nullptr;
          for (int t = first; t <= first + 2 * range; t += step) {
            FileHandleC* file = source->get_file_handle(t);
            ASSERT_NE(file, nullptr) << t;
            auto* picture = dynamic_cast<TextureImageImportable*>(file->get_importable());
            ASSERT_NE(picture, nullptr) << t;
            if (shown != nullptr) steps.push_back(picture_distance(shown, picture));
            shown = picture;
          }
          std::vector<double> sorted = steps;
          std::sort(sorted.begin(), sorted.end());
          const double middle = sorted[sorted.size() / 2];
          EXPECT_GT(middle, 0.0);
          for (size_t s = 0; s < steps.size(); ++s) {
            EXPECT_LE(steps[s], 1.5 * middle) << "at tick " << first + static_cast<int>(s + 1) * step;
          }
        }
      }
    }
  }
  EXPECT_EQ(flipbooks, 3);  // the opening's plasma, the rings, the finale's plasma
}

}  // namespace
