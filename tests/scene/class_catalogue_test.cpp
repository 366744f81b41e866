// The class catalogue: every engine class built so far is in the factory map under its key,
// with the abstract mark of the catalogue and no default creator, its record names the
// catalogue's base, registering it again changes nothing, derivation follows the records, and
// every render-state kind has its default object. Each class is registered by its header's
// constant in the units that include it, this one among them. Later classes join the tables below.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/object.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/alpha_state.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/billboard_node.h"
#include "engine/scene/blending_state.h"
#include "engine/scene/bsp_node.h"
#include "engine/scene/bsp_tree.h"
#include "engine/scene/bump_map.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/camera_target_node.h"
#include "engine/scene/cgfx_state.h"
#include "engine/scene/controller.h"
#include "engine/scene/convex_region.h"
#include "engine/scene/convex_region_manager.h"
#include "engine/scene/cull_state.h"
#include "engine/scene/default_render_states.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/dither_state.h"
#include "engine/scene/dlod_node.h"
#include "engine/scene/effect_state.h"
#include "engine/scene/fog_state.h"
#include "engine/scene/geometry.h"
#include "engine/scene/gloss_map.h"
#include "engine/scene/image.h"
#include "engine/scene/light.h"
#include "engine/scene/light_node.h"
#include "engine/scene/light_state.h"
#include "engine/scene/light_target_node.h"
#include "engine/scene/material_state.h"
#include "engine/scene/node.h"
#include "engine/scene/particles.h"
#include "engine/scene/pixel_shader.h"
#include "engine/scene/planar_reflection.h"
#include "engine/scene/planar_shadow.h"
#include "engine/scene/point_light.h"
#include "engine/scene/polygon_offset_state.h"
#include "engine/scene/polyline.h"
#include "engine/scene/polypoint.h"
#include "engine/scene/portal.h"
#include "engine/scene/render_state.h"
#include "engine/scene/renderer.h"
#include "engine/scene/screen_polygon.h"
#include "engine/scene/shade_state.h"
#include "engine/scene/shader.h"
#include "engine/scene/shader_const.h"
#include "engine/scene/shader_constants.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/spatial.h"
#include "engine/scene/spot_light.h"
#include "engine/scene/switch_node.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/tri_mesh.h"
#include "engine/scene/vertex_color_state.h"
#include "engine/scene/vertex_shader.h"
#include "engine/scene/wireframe_state.h"
#include "engine/scene/zbuffer_state.h"

namespace {

using namespace zel;

// The answer expected from a class's stream factory: a CONCRETE row must yield an object whose
// record is the row's own, and an ABSTRACT row must yield null.
enum Mark { CONCRETE, ABSTRACT };

// One expected registration. The tests below check the factory map and the type records against
// these fields, so a row that disagrees with either fails by its key.
struct CatalogueEntry {
  // Compared by address with the made object's GetTypeRecord, so a subclass's record with the same
  // name would not match.
  const TypeRecord* record;
  bool (*register_factory)();  // the class's RegisterStreamFactory
  // Both the factory-map key and the name the record must report.
  const char* key;
  const char* base_key;  // the key of the record's Base; null for Object
  Mark mark;
};

// The row of class T: its record and its registration, found through the class.
template <class T>
constexpr CatalogueEntry Row(const char* key, const char* base_key, Mark mark) {
  // Record and registration come from T itself, while key and base key are typed by hand;
  // RecordsNameTheirKeyAndTheCataloguesBase catches a row whose written keys disagree with T's
  // record.
  return {&T::TYPE, &T::RegisterStreamFactory, key, base_key, mark};
}

// The catalogue of the classes built so far, in key order.
const CatalogueEntry kCatalogue[] = {
    Row<AlphaState>("ZelAlphaState", "ZelRenderState", CONCRETE),
    Row<AmbientLight>("ZelAmbientLight", "ZelLight", CONCRETE),
    Row<BillboardNode>("ZelBillboardNode", "ZelNode", CONCRETE),
    Row<BlendingState>("ZelBlendingState", "ZelRenderState", CONCRETE),
    Row<BspNode>("ZelBspNode", "ZelNode", CONCRETE),
    Row<BspTree>("ZelBspTree", "ZelBspNode", CONCRETE),
    Row<BumpMap>("ZelBumpMap", "ZelNode", CONCRETE),
    Row<Camera>("ZelCamera", "ZelObject", CONCRETE),
    Row<CameraNode>("ZelCameraNode", "ZelNode", CONCRETE),
    Row<CameraTargetNode>("ZelCameraTargetNode", "ZelNode", CONCRETE),
    Row<CgFXState>("ZelCgFXState", "ZelRenderState", CONCRETE),
    Row<Controller>("ZelController", "ZelObject", ABSTRACT),
    Row<ConvexRegion>("ZelConvexRegion", "ZelBspNode", CONCRETE),
    Row<ConvexRegionManager>("ZelConvexRegionManager", "ZelBspNode", CONCRETE),
    Row<CullState>("ZelCullState", "ZelRenderState", CONCRETE),
    Row<DirectionalLight>("ZelDirectionalLight", "ZelLight", CONCRETE),
    Row<DitherState>("ZelDitherState", "ZelRenderState", CONCRETE),
    Row<DlodNode>("ZelDlodNode", "ZelSwitchNode", CONCRETE),
    Row<EffectState>("ZelEffectState", "ZelObject", ABSTRACT),
    Row<FogState>("ZelFogState", "ZelRenderState", CONCRETE),
    Row<Geometry>("ZelGeometry", "ZelSpatial", ABSTRACT),
    Row<GlossMap>("ZelGlossMap", "ZelNode", CONCRETE),
    Row<Image>("ZelImage", "ZelObject", CONCRETE),
    Row<Light>("ZelLight", "ZelObject", ABSTRACT),
    Row<LightNode>("ZelLightNode", "ZelNode", CONCRETE),
    Row<LightState>("ZelLightState", "ZelRenderState", CONCRETE),
    Row<LightTargetNode>("ZelLightTargetNode", "ZelNode", CONCRETE),
    Row<MaterialState>("ZelMaterialState", "ZelRenderState", CONCRETE),
    Row<Node>("ZelNode", "ZelSpatial", CONCRETE),
    Row<Object>("ZelObject", nullptr, ABSTRACT),
    Row<Particles>("ZelParticles", "ZelGeometry", CONCRETE),
    Row<PixelShader>("ZelPixelShader", "ZelObject", CONCRETE),
    Row<PlanarReflection>("ZelPlanarReflection", "ZelNode", CONCRETE),
    Row<PlanarShadow>("ZelPlanarShadow", "ZelNode", CONCRETE),
    Row<PointLight>("ZelPointLight", "ZelLight", CONCRETE),
    Row<PolygonOffsetState>("ZelPolygonOffsetState", "ZelRenderState", CONCRETE),
    Row<Polyline>("ZelPolyline", "ZelGeometry", CONCRETE),
    Row<Polypoint>("ZelPolypoint", "ZelGeometry", CONCRETE),
    Row<Portal>("ZelPortal", "ZelObject", CONCRETE),
    Row<RenderState>("ZelRenderState", "ZelObject", ABSTRACT),
    Row<Renderer>("ZelRenderer", "ZelObject", ABSTRACT),
    Row<ScreenPolygon>("ZelScreenPolygon", "ZelObject", CONCRETE),
    Row<ShadeState>("ZelShadeState", "ZelRenderState", CONCRETE),
    Row<Shader>("ZelShader", "ZelObject", ABSTRACT),
    Row<ShaderConst>("ZelShaderConst", "ZelObject", CONCRETE),
    Row<ShaderConstants>("ZelShaderConstants", "ZelObject", CONCRETE),
    Row<SmartColorRGBDataContainer>("ZelSmartColorRGBDataContainer",
                                    "ZelSmartDataContainer", CONCRETE),
    Row<SmartDataContainer>("ZelSmartDataContainer", "ZelObject", ABSTRACT),
    Row<SmartIntDataContainer>("ZelSmartIntDataContainer", "ZelSmartDataContainer", CONCRETE),
    Row<SmartVector2fDataContainer>("ZelSmartVector2fDataContainer",
                                    "ZelSmartDataContainer", CONCRETE),
    Row<SmartVector3fDataContainer>("ZelSmartVector3fDataContainer",
                                    "ZelSmartDataContainer", CONCRETE),
    Row<Spatial>("ZelSpatial", "ZelObject", ABSTRACT),
    Row<SpotLight>("ZelSpotLight", "ZelPointLight", CONCRETE),
    Row<SwitchNode>("ZelSwitchNode", "ZelNode", CONCRETE),
    Row<Texture>("ZelTexture", "ZelObject", CONCRETE),
    Row<TextureState>("ZelTextureState", "ZelRenderState", CONCRETE),
    Row<TriMesh>("ZelTriMesh", "ZelGeometry", CONCRETE),
    Row<VertexColorState>("ZelVertexColorState", "ZelRenderState", CONCRETE),
    Row<VertexShader>("ZelVertexShader", "ZelObject", CONCRETE),
    Row<WireframeState>("ZelWireframeState", "ZelRenderState", CONCRETE),
    Row<ZBufferState>("ZelZBufferState", "ZelRenderState", CONCRETE),
};

// Keys the test programs of this folder register for their own stand-in classes.
const char* const kTestOnlyKeys[] = {"ZelTestAbstract", "ZelTestController", "ZelTestEffect",
                                     "ZelTestLeaf", "ZelTestNode"};

// Keys that must never be in the map: record-only classes and the older prefix.
const char* const kAbsentKeys[] = {"ZelOpenGLRenderer", "ZelVantOGLRenderer", "KtoNode",
                                   "KtoObject"};

// Derivation follows the records, not the classes an object is built on.
struct Derivation {
  // Must be a CONCRETE key: DerivationFollowsTheRecords asserts the factory gives an object.
  const char* key;  // a concrete class, made through its stream factory
  // The record passed to both Object::DerivesFrom and Object::CastTo.
  const TypeRecord* tested;
  // Expected result of DerivesFrom; CastTo must give non-null exactly when this is true.
  bool derives;
};
// Each answer follows the base chain of the catalogue. For example, ZelSpotLight's base is
// ZelPointLight, whose base is ZelLight, so it derives from both, while ZelDirectionalLight's base
// is ZelLight directly, so it does not derive from PointLight. ZelTexture and ZelImage both have
// ZelObject as base, so a texture is not an image.
const Derivation kDerivations[] = {
    {"ZelDirectionalLight", &Light::TYPE, true},
    {"ZelDirectionalLight", &Object::TYPE, true},
    {"ZelDirectionalLight", &PointLight::TYPE, false},
    {"ZelSpotLight", &PointLight::TYPE, true},
    {"ZelSpotLight", &Light::TYPE, true},
    {"ZelDlodNode", &SwitchNode::TYPE, true},
    {"ZelDlodNode", &Spatial::TYPE, true},
    {"ZelCameraNode", &Node::TYPE, true},
    {"ZelCamera", &Spatial::TYPE, false},
    {"ZelImage", &Spatial::TYPE, false},
    {"ZelTexture", &Spatial::TYPE, false},
    {"ZelTexture", &Image::TYPE, false},
    {"ZelCgFXState", &RenderState::TYPE, true},
    {"ZelLightState", &Light::TYPE, false},
    {"ZelAmbientLight", &PointLight::TYPE, false},
    {"ZelVertexShader", &Shader::TYPE, false},
    {"ZelPixelShader", &Shader::TYPE, false},
    {"ZelScreenPolygon", &Spatial::TYPE, false},
    {"ZelParticles", &Geometry::TYPE, true},
};

// The class key of each render-state kind's default object.
const char* const kDefaultStateKeys[RenderState::TYPE_COUNT] = {
    "ZelAlphaState",   "ZelBlendingState",  "ZelDitherState",     "ZelCullState",
    "ZelFogState",     "ZelLightState",     "ZelMaterialState",   "ZelPolygonOffsetState",
    "ZelShadeState",   "ZelTextureState",   "ZelVertexColorState", "ZelWireframeState",
    "ZelZBufferState", "ZelCgFXState",
};

// A new object from the key's stream factory, reading from a stream that holds nothing (every
// read fails and gives zeros), held so it is freed.
ObjectRef MadeByFactory(const char* key) {
  // Null for a key that was never registered.
  const FactoryEntry* entry = FactoryMap::Find(key);
  // An unknown key and a key without a stream creator both give an empty ref, which callers see as
  // the same null an abstract class's creator returns.
  if (!entry || !entry->CreateFromStream) return ObjectRef();
  // Nothing is loaded into this stream, so the creator reads only defaults; the stream ends with
  // this call, while the object outlives it in the returned ref.
  SceneStream empty;
  return ObjectRef(entry->CreateFromStream(empty));
}

// For every row: the key is in the map, both creator pointers are set, the stream creator's result
// matches the row's mark, and the default creator returns null.
TEST(ClassCatalogueTest, EveryClassIsRegisteredWithItsMarks) {
  for (const CatalogueEntry& c : kCatalogue) {
    const FactoryEntry* entry = FactoryMap::Find(c.key);
    ASSERT_NE(entry, nullptr) << c.key;
    ASSERT_NE(entry->CreateFromStream, nullptr) << c.key;
    // The pointer must be present even though every class here returns null from it, since it is
    // called unconditionally below.
    ASSERT_NE(entry->DefaultCreator, nullptr) << c.key;
    ObjectRef made = MadeByFactory(c.key);
    // An abstract class still registers a stream creator; it just makes nothing.
    if (c.mark == ABSTRACT) {
      EXPECT_EQ(made.Get(), nullptr) << c.key;
    } else {
      ASSERT_NE(made.Get(), nullptr) << c.key;
      // Identity of the record proves the factory built exactly this class, not a base or a
      // subclass of it.
      EXPECT_EQ(&made->GetTypeRecord(), c.record) << c.key;
    }
    // Only the procedural effects have a default creator; no class here is one.
    ObjectRef created(entry->DefaultCreator());
    // The null result is wrapped in ObjectRef, which holds nothing, so nothing needs freeing.
    EXPECT_EQ(created.Get(), nullptr) << c.key;
  }
}

// Checks the record's own name against the key and only one step of its base chain; deeper steps
// follow because each base has its own row.
TEST(ClassCatalogueTest, RecordsNameTheirKeyAndTheCataloguesBase) {
  for (const CatalogueEntry& c : kCatalogue) {
    EXPECT_STREQ(c.record->GetName(), c.key);
    // Only the Object row has a null base key, so it is the one root of every chain.
    if (c.base_key == nullptr) {
      EXPECT_EQ(c.record->GetBase(), nullptr) << c.key;
    } else {
      ASSERT_NE(c.record->GetBase(), nullptr) << c.key;
      EXPECT_STREQ(c.record->GetBase()->GetName(), c.base_key) << c.key;
    }
  }
}

// Every map key must be a catalogue key or a test-only key; a catalogue key missing from the map
// is caught by the first test instead, and test-only keys may be absent when their units are not
// linked.
TEST(ClassCatalogueTest, TheMapHoldsNoOtherKeys) {
  const auto* map = FactoryMap::Get();
  ASSERT_NE(map, nullptr);
  std::set<std::string> known;
  for (const CatalogueEntry& c : kCatalogue) known.insert(c.key);
  for (const char* key : kTestOnlyKeys) known.insert(key);
  // A set holds each key once, so count is 1 for a known key and 0 for a stray one.
  for (const auto& entry : *map) EXPECT_EQ(known.count(entry.first), 1u) << entry.first;
  // These are checked by lookup, since a key absent from the map never shows in the loop above.
  for (const char* key : kAbsentKeys) EXPECT_EQ(FactoryMap::Find(key), nullptr) << key;
}

// Snapshots each key's creator pair, calls every catalogue registration two more times, then
// requires the same size and the same pair for each key, so registering again neither adds an
// entry nor replaces a creator.
TEST(ClassCatalogueTest, RegisteringAgainKeepsOneEntryPerKeyWithTheSamePair) {
  const auto* map = FactoryMap::Get();
  ASSERT_NE(map, nullptr);
  std::map<std::string, std::pair<void*, void*>> before;
  for (const auto& [key, entry] : *map) {
    // Both pointers are stored as void* so any class's pair fits one map value and compares
    // directly.
    before[key] = {reinterpret_cast<void*>(entry.CreateFromStream),
                   reinterpret_cast<void*>(entry.DefaultCreator)};
  }
  // Each header registers its class again in every unit that includes it.
  for (int again = 0; again < 2; ++again) {
    for (const CatalogueEntry& c : kCatalogue) c.register_factory();
  }
  // Catches an added key; the loop below catches a replaced creator.
  ASSERT_EQ(FactoryMap::Get()->size(), before.size());
  // If an unknown key appeared, operator[] would create a null pair for it and the comparisons
  // would fail, but the size check above already stops the test first.
  for (const auto& [key, entry] : *FactoryMap::Get()) {
    EXPECT_EQ(before[key].first, reinterpret_cast<void*>(entry.CreateFromStream)) << key;
    EXPECT_EQ(before[key].second, reinterpret_cast<void*>(entry.DefaultCreator)) << key;
  }
}

// DerivesFrom and CastTo must agree with each other and with the expected answer for each pair.
TEST(ClassCatalogueTest, DerivationFollowsTheRecords) {
  for (const Derivation& d : kDerivations) {
    ObjectRef object = MadeByFactory(d.key);
    // A null object here means the key is abstract or unregistered, which would make the row
    // meaningless.
    ASSERT_NE(object.Get(), nullptr) << d.key;
    EXPECT_EQ(Object::DerivesFrom(object.Get(), *d.tested), d.derives)
        << d.key << " from " << d.tested->GetName();
    EXPECT_EQ(Object::CastTo(object.Get(), *d.tested) != nullptr, d.derives) << d.key;
  }
}

// DefaultRenderStates is indexed by state type. Each slot must hold an object that reports that
// index as its type and whose record name is kDefaultStateKeys at the same index, so the table
// above must follow the kind order.
TEST(ClassCatalogueTest, EveryRenderStateKindHasItsDefaultObject) {
  for (int32_t i = 0; i < RenderState::TYPE_COUNT; ++i) {
    RenderState* state = DefaultRenderStates[i];
    ASSERT_NE(state, nullptr) << i;
    EXPECT_EQ(state->GetStateType(), i);
    EXPECT_STREQ(state->GetTypeRecord().GetName(), kDefaultStateKeys[i]) << i;
  }
}

}  // namespace
