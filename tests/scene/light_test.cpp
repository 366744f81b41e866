// Lights of every kind and the light nodes: parameters, frames and targets, the view-axis turn,
// the software lighting terms, stream records, keys and text trees.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/ambient_light.h"
#include "engine/scene/directional_light.h"
#include "engine/scene/light_node.h"
#include "engine/scene/light_target_node.h"
#include "engine/scene/point_light.h"
#include "engine/scene/spot_light.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::ExpectVectorNear;
using zel_test::StreamBuilder;
using zel_test::TestController;

namespace {

// sqrt(0.5) is both cos 45° and sin 45°. A quaternion with its first two parts set to kHalf turns
// 90 degrees about X, as the frame test shows by carrying (0, 0, -1) to (0, 1, 0).
const float kHalf = std::sqrt(0.5f);

// Builds an identity matrix with the translation in the last column, the form SetTarget receives
// in these tests; only that point is read as the target.
Matrix4f At(const Vector3f& t) {
  Matrix4f m = Matrix4f::IDENTITY;
  m.m[0][3] = t.X;
  m.m[1][3] = t.Y;
  m.m[2][3] = t.Z;
  return m;
}

// The Light part of a record: ambient, diffuse, specular, attenuation, intensity 2, the three
// flags as stored bytes, type and target distance.
StreamBuilder& LightPart(StreamBuilder& b, int32_t type) {
  // Three colour rows in the order the load test reads them back: ambient, diffuse, specular.
  b.Float(0.1f).Float(0.2f).Float(0.3f);
  b.Float(0.4f).Float(0.5f).Float(0.6f);
  b.Float(0.7f).Float(0.8f).Float(0.9f);
  // Attenuation constant, linear and quadratic, then intensity 2.
  b.Float(1).Float(0.5f).Float(0.25f).Float(2);
  // The load test shows the flag order. 5 (any non-zero) sets attenuate enabled, 0 clears light
  // on, and 1 sets specular after texture.
  b.Byte(5).Byte(0).Byte(1);
  // The type and then target distance 6 close the Light part. Callers append each kind's own
  // fields after it.
  return b.Int32(type).Float(6);
}

}  // namespace

// Each table row holds one kind. Its disk size beyond the Object part and its memory size are
// fixed per kind. Naming a light "lamp" adds 5 bytes of memory, the four letters plus one.
TEST(LightKinds, TypesDefaultsSizesAndRecords) {
  Pointer<AmbientLight> ambient = new AmbientLight();
  Pointer<PointLight> point = new PointLight();
  Pointer<SpotLight> spot = new SpotLight();
  Pointer<DirectionalLight> directional = new DirectionalLight();
  struct Row {
    const char* name;
    Light* light;
    Light::LightType type;
    int32_t disk_beyond_object;
    int32_t memory;
    bool is_point_light;
  };
  const Row rows[] = {
      {"ambient", ambient.Get(), Light::AMBIENT, 63, 140, false},
      {"point", point.Get(), Light::POINT, 75, 152, true},
      {"spot", spot.Get(), Light::SPOT, 98, 188, true},
      // Built on PointLight but recorded under Light.
      {"directional", directional.Get(), Light::DIRECTIONAL, 78, 172, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.light->GetLightType(), row.type);
    EXPECT_EQ(row.light->GetDiskSize(), row.light->Object::GetDiskSize() + row.disk_beyond_object);
    EXPECT_EQ(row.light->GetMemorySize(), row.memory);
    row.light->SetName("lamp");
    EXPECT_EQ(row.light->GetMemorySize(), row.memory + 5);
    // Spot derives from PointLight and directional does not, yet every kind derives from Light.
    EXPECT_EQ(Object::DerivesFrom(row.light, PointLight::TYPE), row.is_point_light);
    EXPECT_TRUE(Object::DerivesFrom(row.light, Light::TYPE));
    // These defaults are shared by all four kinds: FREE type, constant attenuation 1, intensity 1,
    // light on, specular after texture, attenuation disabled, and target at the origin.
    EXPECT_EQ(row.light->GetType(), Light::FREE);
    EXPECT_EQ(row.light->GetAttenuationConstant(), 1.0f);
    EXPECT_EQ(row.light->GetIntensity(), 1.0f);
    EXPECT_TRUE(row.light->IsOn());
    EXPECT_TRUE(row.light->IsSpecularAfterTexture());
    EXPECT_FALSE(row.light->IsAttenuateEnabled());
    EXPECT_EQ(row.light->GetTarget(), Vector3f(0, 0, 0));
  }
  // Default directions differ by kind: the spot points down -Z and the directional light along +Z.
  EXPECT_EQ(spot->GetDirection(), Vector3f(0, 0, -1));
  EXPECT_EQ(spot->GetAngle(), 90.0f);
  EXPECT_EQ(spot->GetViewAxis(), 2);
  EXPECT_EQ(directional->GetDirection(), Vector3f(0, 0, 1));
}

// A free spot light takes its location from its node's render transform and its direction from the
// node's -Z axis.
TEST(LightFrames, AFreeSpotLightPointsAlongItsNodesNegatedZ) {
  struct Row {
    const char* name;
    Quaternion rotate;
    Vector3f offset;
    Vector3f location;
    Vector3f direction;
  };
  const Row rows[] = {
      {"identity", Quaternion(), Vector3f(), Vector3f(1, 2, 3), Vector3f(0, 0, -1)},
      {"turned 90 degrees about X", Quaternion(kHalf, kHalf, 0, 0), Vector3f(),
       Vector3f(1, 2, 3), Vector3f(0, 1, 0)},
      // The offset placement moves the light: render transform, not world transform.
      {"with an offset", Quaternion(), Vector3f(0, 0, 4), Vector3f(1, 2, 7), Vector3f(0, 0, -1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<LightNode> node = new LightNode();
    Pointer<SpotLight> light = new SpotLight();
    node->SetLight(light.Get());
    node->SetLocalTranslate(Vector3f(1, 2, 3));
    node->SetLocalRotate(row.rotate);
    node->SetOffsetTranslate(row.offset);
    // The world update passes the node's frame into the light. In the offset row the location is
    // (1, 2, 3) + (0, 0, 4) = (1, 2, 7), while the direction stays (0, 0, -1).
    node->UpdateWorldState(0.0f);
    ExpectVectorNear(light->GetLocation(), row.location);
    ExpectVectorNear(light->GetDirection(), row.direction);
  }
}

// The light's controller runs during the node's world update even in PREPROCESS mode. The location
// (5, 0, 0) shows the frame was applied in the same update.
TEST(LightFrames, LightNodesRunTheLightsControllersAfterTheFrame) {
  Pointer<LightNode> node = new LightNode();
  Pointer<PointLight> light = new PointLight();
  Pointer<TestController> controller = new TestController();
  controller->SetMode(Controller::PREPROCESS);  // lights run every mode
  light->SetControllers(controller.Get());
  node->SetLight(light.Get());
  node->SetLocalTranslate(Vector3f(5, 0, 0));
  // The update log is static and shared by every TestController, so it is cleared first to count
  // only this update.
  TestController::update_log.clear();
  node->UpdateWorldState(3.0f);
  EXPECT_EQ(TestController::update_log, std::vector<TestController*>{controller.Get()});
  EXPECT_EQ(light->GetLocation(), Vector3f(5, 0, 0));
}

// Expected directions keep the length 5 of the light-to-target vector. A spot and a directional
// light must turn the same way in every row.
TEST(LightTargets, ViewAxisFlipAndRollTurnTheAimedDirection) {
  // Light at the origin, target at (0, 5, 0): d = (0, -1, 0), x = (1, 0, 0), u' = (0, 0, 1).
  struct Row {
    const char* name;
    int8_t view_axis;
    bool flip;
    float roll;
    Vector3f direction;
  };
  const Row rows[] = {
      {"axis 2", 2, false, 0, Vector3f(0, 5, 0)},
      {"axis 2 flipped", 2, true, 0, Vector3f(0, -5, 0)},
      {"axis 0: -90 about u'", 0, false, 0, Vector3f(5, 0, 0)},
      {"axis 0 flipped: 90 about u'", 0, true, 0, Vector3f(-5, 0, 0)},
      {"axis 1: 90 about x", 1, false, 0, Vector3f(0, 0, 5)},
      {"axis 1 flipped: then 180 about u'", 1, true, 0, Vector3f(0, 0, 5)},
      {"axis 0 rolled 90 about d", 0, false, 90, Vector3f(0, 0, 5)},
      {"axis 2 rolled (about its own line)", 2, false, 90, Vector3f(0, 5, 0)},
      {"axis without a meaning: as 2", 7, false, 0, Vector3f(0, 5, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<SpotLight> spot = new SpotLight();
    spot->SetType(Light::TARGET);
    spot->SetViewAxis(row.view_axis);
    spot->SetViewFlip(row.flip);
    spot->SetRoll(row.roll);
    spot->SetTarget(At(Vector3f(0, 5, 0)));
    // A tolerance of 1e-4 absorbs the rounding left by the turns applied to the aimed direction.
    ExpectVectorNear(spot->GetDirection(), row.direction, 1e-4f);

    Pointer<DirectionalLight> directional = new DirectionalLight();
    directional->SetType(Light::TARGET);
    directional->SetViewAxis(row.view_axis);
    directional->SetViewFlip(row.flip);
    directional->SetRoll(row.roll);
    directional->SetTarget(At(Vector3f(0, 5, 0)));
    ExpectVectorNear(directional->GetDirection(), row.direction, 1e-4f);
  }
}

TEST(LightTargets, OnlyTargetLightsAimAndOnlyAimingKindsMeasure) {
  Pointer<SpotLight> free_spot = new SpotLight();
  free_spot->SetTarget(At(Vector3f(3, 4, 0)));
  EXPECT_EQ(free_spot->GetTarget(), Vector3f(3, 4, 0));
  EXPECT_EQ(free_spot->GetDirection(), Vector3f(0, 0, -1));
  // A free spot stores the target without turning, yet UpdateTargetDistance still measures 5, from
  // its origin location to (3, 4, 0).
  free_spot->UpdateTargetDistance();
  EXPECT_EQ(free_spot->GetTargetDistance(), 5.0f);

  Pointer<PointLight> point = new PointLight();
  Pointer<AmbientLight> ambient = new AmbientLight();
  // Point and ambient lights ignore the target: it stays at the origin and the distance stays 0.
  for (Light* light : {static_cast<Light*>(point.Get()), static_cast<Light*>(ambient.Get())}) {
    light->SetTarget(At(Vector3f(3, 4, 0)));
    light->UpdateTargetDistance();
    EXPECT_EQ(light->GetTarget(), Vector3f(0, 0, 0));
    EXPECT_EQ(light->GetTargetDistance(), 0.0f);
  }

  // A target node with an offset passes its world transform: the offset does not move the
  // target. The carried point light is not aimed at all.
  Pointer<LightTargetNode> aim = new LightTargetNode();
  Pointer<SpotLight> spot = new SpotLight();
  spot->SetType(Light::TARGET);
  aim->SetLight(spot.Get());
  aim->SetLocalTranslate(Vector3f(0, 0, -8));
  aim->SetOffsetTranslate(Vector3f(0, 30, 0));
  // The target node's world translation (0, 0, -8) becomes the target. The spot at the origin aims
  // straight at it, with the direction keeping length 8.
  aim->UpdateWorldState(0.0f);
  EXPECT_EQ(spot->GetTarget(), Vector3f(0, 0, -8));
  ExpectVectorNear(spot->GetDirection(), Vector3f(0, 0, -8));
  aim->SetLight(point.Get());
  // Carried by a target node, the point light is neither aimed nor moved, so its location stays at
  // the origin.
  aim->UpdateWorldState(0.0f);
  EXPECT_EQ(point->GetLocation(), Vector3f(0, 0, 0));
}

TEST(LightTerms, SoftwareDiffuseAndSpecularTerms) {
  const Vector3f positions[3] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 0}};
  const Vector3f up_normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, -1}};
  const uint8_t enabled[3] = {1, 1, 1};
  const uint8_t first_only[3] = {1, 0, 0};

  // With attenuation off by default there is no distance falloff. Each term is the colour times
  // intensity 2 times the cosine between normal and light direction.
  Pointer<PointLight> point = new PointLight();
  point->SetLocation(Vector3f(0, 0, 10));
  point->SetDiffuse(ColorRGB(1, 0.5f, 0));
  point->SetSpecular(ColorRGB(0, 0, 1));
  point->SetIntensity(2);
  // Placed at (0, 0, 2) with scale 2: the light sits at (0, 0, 4) in model space.
  ColorRGB colours[3];
  point->AddDiffuse(Matrix3f::IDENTITY, Vector3f(0, 0, 2), 2, positions, up_normals, 3, enabled,
                    colours);
  // Vertex 0: straight below (cos 1); vertex 1: L = (-3, 0, 4), cos 0.8; vertex 2 faces away.
  EXPECT_NEAR(colours[0].R, 2.0f, 1e-5f);
  EXPECT_NEAR(colours[0].G, 1.0f, 1e-5f);
  // |(-3, 0, 4)| = 5, so the cosine is 4 / 5 = 0.8. Red is then 1 × 2 × 0.8 = 1.6, and green is
  // 0.5 × 2 × 0.8 = 0.8.
  EXPECT_NEAR(colours[1].R, 1.6f, 1e-5f);
  EXPECT_NEAR(colours[1].G, 0.8f, 1e-5f);
  // Vertex 2's normal faces away from the light, so it gets nothing rather than a negative colour.
  EXPECT_EQ(colours[2], ColorRGB());
  ColorRGB specular[3];
  // Only vertex 0 is enabled. The eye at (0, 0, 10) sits straight above it, so blue is the
  // specular 1 times intensity 2.
  point->AddSpecular(Matrix3f::IDENTITY, Vector3f(), 1, positions, up_normals, 3, first_only,
                     Vector3f(0, 0, 10), specular);
  EXPECT_NEAR(specular[0].B, 2.0f, 1e-5f);  // reflection straight into the eye
  EXPECT_EQ(specular[1], ColorRGB()) << "disabled vertex";

  Pointer<DirectionalLight> directional = new DirectionalLight();
  directional->SetDirection(Vector3f(0, 0, -1));
  directional->SetDiffuse(ColorRGB(0, 1, 0));
  directional->SetSpecular(ColorRGB(1, 0, 0));
  // The geometry is turned 90 degrees about X: the light comes along its -Y in model space.
  const Matrix3f about_x(1, 0, 0, 0, 0, -1, 0, 1, 0);
  const Vector3f side_normals[1] = {{0, 1, 0}};
  ColorRGB lit[1];
  directional->AddDiffuse(about_x, Vector3f(), 1, positions, side_normals, 1, enabled, lit);
  EXPECT_NEAR(lit[0].G, 1.0f, 1e-5f);
  ColorRGB shine[1];
  // Light falling straight down on an upward normal reflects straight up into the eye at (0, 0,
  // 4), giving the full red of 1.
  directional->AddSpecular(Matrix3f::IDENTITY, Vector3f(), 1, positions, up_normals, 1, enabled,
                           Vector3f(0, 0, 4), shine);
  EXPECT_NEAR(shine[0].R, 1.0f, 1e-5f);
}

TEST(LightStream, SpotRecordLoadsIntoItsFields) {
  StreamBuilder b;
  b.TopLevel();
  b.ObjectPart("ZelSpotLight", 1, "spot", 0, 1, 0);
  LightPart(b, Light::TARGET);
  // After the Light part the spot record holds location, direction, angle and exponent, then three
  // bytes.
  b.Float(1).Float(2).Float(3);      // location
  b.Float(0).Float(-1).Float(0);     // direction
  b.Float(30).Float(4);              // angle, exponent
  b.Byte(1).Byte(2).Byte(0);         // view axis, flip (any non-zero), inherit
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* spot = static_cast<SpotLight*>(Object::CastTo(stream.GetTopLevel(0), SpotLight::TYPE));
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->GetAmbient(), ColorRGB(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(spot->GetDiffuse(), ColorRGB(0.4f, 0.5f, 0.6f));
  EXPECT_EQ(spot->GetSpecular(), ColorRGB(0.7f, 0.8f, 0.9f));
  EXPECT_EQ(spot->GetAttenuationLinear(), 0.5f);
  EXPECT_EQ(spot->GetAttenuationQuadratic(), 0.25f);
  EXPECT_EQ(spot->GetIntensity(), 2.0f);
  EXPECT_TRUE(spot->IsAttenuateEnabled());
  EXPECT_FALSE(spot->IsOn());
  EXPECT_TRUE(spot->IsSpecularAfterTexture());
  EXPECT_EQ(spot->GetType(), Light::TARGET);
  // The target distance of 6 comes from the shared Light part.
  EXPECT_EQ(spot->GetTargetDistance(), 6.0f);
  EXPECT_EQ(spot->GetLocation(), Vector3f(1, 2, 3));
  EXPECT_EQ(spot->GetDirection(), Vector3f(0, -1, 0));
  EXPECT_EQ(spot->GetAngle(), 30.0f);
  EXPECT_EQ(spot->GetExponent(), 4.0f);
  EXPECT_EQ(spot->GetViewAxis(), 1);
  // The flip byte was 2, and any non-zero byte reads back as true.
  EXPECT_TRUE(spot->GetViewFlip());
  EXPECT_FALSE(spot->GetInheritTargetUp());
  zel_test::ExpectRoundTrip({spot});
}

// A directional light's record keeps its direction but not its location. The location (4, 5, 6)
// comes back as the origin.
TEST(LightStream, ADirectionalLightComesBackWithoutItsLocation) {
  Pointer<DirectionalLight> light = new DirectionalLight();
  light->SetLocation(Vector3f(4, 5, 6));
  light->SetDirection(Vector3f(1, 0, 0));
  std::vector<uint8_t> block = zel_test::SaveObjects({light.Get()});
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, block));
  auto* loaded =
      static_cast<DirectionalLight*>(Object::CastTo(stream.GetTopLevel(0), DirectionalLight::TYPE));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->GetDirection(), Vector3f(1, 0, 0));
  EXPECT_EQ(loaded->GetLocation(), Vector3f(0, 0, 0));
  zel_test::ExpectRoundTrip({loaded});

  Pointer<AmbientLight> ambient = new AmbientLight();
  Pointer<PointLight> point = new PointLight();
  point->SetLocation(Vector3f(1, 1, 1));
  zel_test::ExpectRoundTrip({ambient.Get(), point.Get()});
}

TEST(LightStream, LightNodesLinkOnlyLights) {
  StreamBuilder b;
  b.TopLevel();
  // The light node's record ends with a link to ID 3, the point light written below. The target
  // node's link points at a node, not a light, so loading leaves its light null.
  zel_test::NodeRecord(b, "ZelLightNode", 1, {}).UInt32(3);
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelLightTargetNode", 2, {}).UInt32(1);  // a node, not a light
  b.ObjectPart("ZelPointLight", 3, "bulb", 0, 3, 0);
  // A point light's record is the Light part followed by its location.
  LightPart(b, Light::FREE).Float(0).Float(0).Float(0);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* carrier = static_cast<LightNode*>(Object::CastTo(stream.GetTopLevel(0), LightNode::TYPE));
  auto* aim =
      static_cast<LightTargetNode*>(Object::CastTo(stream.GetTopLevel(1), LightTargetNode::TYPE));
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(aim, nullptr);
  ASSERT_NE(carrier->GetLight(), nullptr);
  EXPECT_STREQ(carrier->GetLight()->GetName(), "bulb");
  EXPECT_EQ(aim->GetLight(), nullptr);
  // A name search from the node reaches the carried light.
  EXPECT_EQ(carrier->FindByName("bulb"), carrier->GetLight());
  // The link to the light adds 4 bytes to the node's disk size.
  EXPECT_EQ(carrier->GetDiskSize(), carrier->Node::GetDiskSize() + 4);
  zel_test::ExpectRoundTrip({carrier, aim});

  std::unique_ptr<TextTree> tree = carrier->BuildTextTree(true);
  // The node's own level prints one header line. Its two children are the inherited spatial part
  // and then the carried light's tree.
  ASSERT_EQ(tree->GetStringCount(), 1);
  ASSERT_EQ(tree->GetChildCount(), 2);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelSpatial", 0), 0u);
  EXPECT_EQ(std::string(tree->GetChild(1)->GetString(0)).rfind("ZelPointLight <bulb>", 0), 0u);
}

// Each key is written through the returned pointer and read back by the getter below. Keys 1124 to
// 1133 reach the colours, attenuation terms, intensity and the three flags; 1774 to 1776 reach
// roll, angle and exponent.
TEST(LightKeys, ColoursTermsAndAnglesAreKeyed) {
  Pointer<SpotLight> spot = new SpotLight();
  *static_cast<ColorRGB*>(spot->GetKeyedValue(1124)) = ColorRGB(1, 0, 0);
  *static_cast<ColorRGB*>(spot->GetKeyedValue(1125)) = ColorRGB(0, 1, 0);
  *static_cast<ColorRGB*>(spot->GetKeyedValue(1126)) = ColorRGB(0, 0, 1);
  *static_cast<float*>(spot->GetKeyedValue(1127)) = 3;
  *static_cast<float*>(spot->GetKeyedValue(1128)) = 4;
  *static_cast<float*>(spot->GetKeyedValue(1129)) = 5;
  *static_cast<float*>(spot->GetKeyedValue(1130)) = 6;
  *static_cast<uint8_t*>(spot->GetKeyedValue(1131)) = 1;
  *static_cast<uint8_t*>(spot->GetKeyedValue(1132)) = 0;
  *static_cast<uint8_t*>(spot->GetKeyedValue(1133)) = 0;
  *static_cast<float*>(spot->GetKeyedValue(1774)) = 15;
  *static_cast<float*>(spot->GetKeyedValue(1775)) = 20;
  *static_cast<float*>(spot->GetKeyedValue(1776)) = 2;
  EXPECT_EQ(spot->GetAmbient(), ColorRGB(1, 0, 0));
  EXPECT_EQ(spot->GetDiffuse(), ColorRGB(0, 1, 0));
  EXPECT_EQ(spot->GetSpecular(), ColorRGB(0, 0, 1));
  EXPECT_EQ(spot->GetAttenuationConstant(), 3.0f);
  EXPECT_EQ(spot->GetAttenuationLinear(), 4.0f);
  EXPECT_EQ(spot->GetAttenuationQuadratic(), 5.0f);
  EXPECT_EQ(spot->GetIntensity(), 6.0f);
  EXPECT_TRUE(spot->IsAttenuateEnabled());
  EXPECT_FALSE(spot->IsOn());
  EXPECT_FALSE(spot->IsSpecularAfterTexture());
  EXPECT_EQ(spot->GetRoll(), 15.0f);
  EXPECT_EQ(spot->GetAngle(), 20.0f);
  EXPECT_EQ(spot->GetExponent(), 2.0f);
  Pointer<DirectionalLight> directional = new DirectionalLight();
  *static_cast<float*>(directional->GetKeyedValue(1724)) = 30;
  EXPECT_EQ(directional->GetRoll(), 30.0f);
  EXPECT_EQ(directional->GetKeyedValue(1775), nullptr);
}

TEST(LightText, LinesOfEachLevel) {
  Pointer<SpotLight> spot = new SpotLight();
  spot->SetName("s");
  // Calling the Light level directly gives just its ten lines: header, type, on flag, intensity,
  // three colours, attenuation and two flags.
  std::unique_ptr<TextTree> tree = spot->Light::BuildTextTree(true);
  const char* const light_lines[] = {
      "ZelLight <s>",
      "type = FREE",
      "light on = true",
      "intensity = 1.000000",
      "ambient = (r: 0.000000, g: 0.000000, b: 0.000000)",
      "diffuse = (r: 0.000000, g: 0.000000, b: 0.000000)",
      "specular = (r: 0.000000, g: 0.000000, b: 0.000000)",
      "attenuation = constant: 1.000000, linear: 0.000000, quadratic: 0.000000",
      "attenuate enabled = false",
      "specular after texture = true",
  };
  ASSERT_EQ(tree->GetStringCount(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_STREQ(tree->GetString(i), light_lines[i]) << i;

  // At the spot level a FREE light prints four lines, including direction and angle. Its child is
  // the PointLight level.
  tree = spot->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 4);
  EXPECT_STREQ(tree->GetString(1), "direction = (x: 0.000000, y: 0.000000, z: -1.000000)");
  EXPECT_STREQ(tree->GetString(2), "angle = 90.000000");
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelPointLight <s>", 0), 0u);
  // A TARGET spot adds three lines, for view axis, flip and inheriting the target's up vector.
  spot->SetType(Light::TARGET);
  tree = spot->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 7);
  EXPECT_STREQ(tree->GetString(4), "view axis = 2");
  EXPECT_STREQ(tree->GetString(6), "inherit target's up vector= false");

  Pointer<DirectionalLight> directional = new DirectionalLight();
  // A directional light prints two lines, and its child is the Light level directly, without a
  // PointLight level.
  tree = directional->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 2);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelLight", 0), 0u);
  Pointer<PointLight> point = new PointLight();
  tree = point->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 2);
  // The point level's only field line is the location.
  EXPECT_STREQ(tree->GetString(1), "location = (x: 0.000000, y: 0.000000, z: 0.000000)");
  Pointer<AmbientLight> ambient = new AmbientLight();
  // An ambient light prints only its header, with the Light level as its child.
  tree = ambient->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 1);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelLight", 0), 0u);
}
