// Cameras and camera nodes: frames, frustum planes, culling tests, viewport fractions, target
// mode, the stream record (with its plane quantity check) and the text tree.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/foundation/text_tree.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/camera_target_node.h"
#include "tests/foundation/stream_builder.h"
#include "tests/scene/scene_test_util.h"
#include "tests/scene/test_controllers.h"

using namespace zel;
using zel_test::ExpectVectorNear;
using zel_test::StreamBuilder;
using zel_test::TestController;

namespace {

const float kHalf = std::sqrt(0.5f);

void ExpectPlane(const Plane& actual, const Vector3f& normal, float constant) {
  ExpectVectorNear(actual.Normal, normal);
  EXPECT_NEAR(actual.Constant, constant, 1e-5f);
}

// A camera record after its Object part: near 1, far 50, the given plane count (planes
// (i, 0, 0) with constant i), TARGET, FOV 60, target distance 7, orthographic, view axis -1
// (a signed byte), flip, inherit, clip 0.5 to 40.
StreamBuilder& CameraRecord(StreamBuilder& b, uint32_t id, int32_t plane_count,
                            int32_t planes_written) {
  b.ObjectPart("ZelCamera", id, "cam", 0, 77, 0);
  b.Float(1).Float(50);
  b.Float(-0.4f).Float(0.4f).Float(0.3f).Float(-0.3f);
  b.Float(0.25f).Float(0.75f).Float(1).Float(0.5f);
  b.Float(1).Float(2).Float(3);
  b.Float(1).Float(0).Float(0);
  b.Float(0).Float(1).Float(0);
  b.Float(0).Float(0).Float(1);
  b.Int32(plane_count);
  for (int32_t i = 0; i < planes_written; ++i) {
    b.Float(static_cast<float>(i)).Float(0).Float(0).Float(static_cast<float>(i));
  }
  b.Int32(Camera::TARGET).Float(60).Float(7).Byte(1);
  b.Byte(0xFF).Byte(1).Byte(1);
  return b.Float(0.5f).Float(40);
}

}  // namespace

TEST(CameraPlanes, DefaultCameraPlanes) {
  Pointer<Camera> camera = new Camera();
  const float a = 2.0f / std::sqrt(5.0f);
  const float d = 1.0f / std::sqrt(5.0f);
  ExpectPlane(camera->GetPlane(Camera::LEFT_PLANE), Vector3f(a, 0, d), 0);
  ExpectPlane(camera->GetPlane(Camera::RIGHT_PLANE), Vector3f(-a, 0, d), 0);
  ExpectPlane(camera->GetPlane(Camera::BOTTOM_PLANE), Vector3f(0, a, d), 0);
  ExpectPlane(camera->GetPlane(Camera::TOP_PLANE), Vector3f(0, -a, d), 0);
  ExpectPlane(camera->GetPlane(Camera::FAR_PLANE), Vector3f(0, 0, -1), -2);
  ExpectPlane(camera->GetPlane(Camera::NEAR_PLANE), Vector3f(0, 0, 1), 1);
  EXPECT_EQ(camera->GetPlaneQuantity(), 6);
  EXPECT_EQ(camera->GetPlaneMask(), -1);
  EXPECT_NEAR(camera->GetCornerCosSquared(), 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(camera->GetTargetPosition(), Vector3f(0, 0, 0));
}

TEST(CameraPlanes, AnAsymmetricFrustumAtAnOffsetLocation) {
  Pointer<Camera> camera = new Camera();
  camera->SetFrustum(2, 10, -1, 3, 2, -2);
  camera->SetFrame(Vector3f(1, 2, 3), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1));
  camera->Update(0.0f);
  const float r5 = std::sqrt(5.0f);
  const float r13 = std::sqrt(13.0f);
  struct Row {
    int32_t plane;
    Vector3f normal;
    float constant;
  };
  // Side weights n / sqrt(n^2 + e^2) and e / sqrt(n^2 + e^2); constants = normal . location.
  const Row rows[] = {
      {Camera::LEFT_PLANE, Vector3f(2 / r5, 0, 1 / r5), r5},
      {Camera::RIGHT_PLANE, Vector3f(-2 / r13, 0, 3 / r13), 7 / r13},
      {Camera::BOTTOM_PLANE, Vector3f(0, kHalf, kHalf), 5 * kHalf},
      {Camera::TOP_PLANE, Vector3f(0, -kHalf, kHalf), kHalf},
      {Camera::FAR_PLANE, Vector3f(0, 0, -1), -13},
      {Camera::NEAR_PLANE, Vector3f(0, 0, 1), 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.plane);
    ExpectPlane(camera->GetPlane(row.plane), row.normal, row.constant);
  }
  EXPECT_NEAR(camera->GetSidePlaneAxisWeight(1), -2 / r13, 1e-6f);
  EXPECT_NEAR(camera->GetSidePlaneDirectionWeight(1), 3 / r13, 1e-6f);
  // 4 / (4 + 9 + 4).
  EXPECT_NEAR(camera->GetCornerCosSquared(), 4.0f / 17.0f, 1e-6f);
}

TEST(CameraPlanes, PolygonCullingTestsPlanesFromTheLast) {
  Pointer<Camera> camera = new Camera();
  const Vector3f before_near[3] = {{0, 0, 0.5f}, {0.1f, 0, 0.5f}, {0, 0.1f, 0.5f}};
  const Vector3f beyond_far[2] = {{0, 0, 3}, {0.1f, 0, 4}};
  const Vector3f inside[2] = {{0, 0, 1.5f}, {5, 0, 0.5f}};
  struct Row {
    const char* name;
    const Vector3f* vertices;
    int32_t count;
    bool skip_near;
    bool culled;
  };
  const Row rows[] = {
      {"before the near plane", before_near, 3, false, true},
      {"before the near plane, near skipped", before_near, 3, true, false},
      {"beyond the far plane", beyond_far, 2, true, true},
      {"straddling", inside, 2, false, false},
      {"no vertices", inside, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(camera->IsPolygonCulled(row.count, row.vertices, row.skip_near), row.culled);
  }
  // With no planes in use nothing is culled.
  ASSERT_TRUE(camera->SetPlaneQuantity(0));
  EXPECT_FALSE(camera->IsPolygonCulled(2, beyond_far, false));
  EXPECT_FALSE(camera->SetPlaneQuantity(33));
  EXPECT_FALSE(camera->SetPlaneQuantity(-1));
}

TEST(CameraUpdate, RunsEveryControllerWhateverItsMode) {
  Pointer<Camera> camera = new Camera();
  Pointer<TestController> a = new TestController();
  Pointer<TestController> b = new TestController();
  a->SetMode(Controller::PREPROCESS);
  b->SetMode(Controller::POSTPROCESS);
  camera->SetControllers(a.Get());
  a->SetNext(b.Get());
  TestController::update_log.clear();
  camera->Update(1.25f);
  EXPECT_EQ(TestController::update_log, (std::vector<TestController*>{a.Get(), b.Get()}));
}

TEST(CameraNodes, AFreeCameraTakesTheAxesOfItsNode) {
  struct Row {
    const char* name;
    Quaternion rotate;
    Quaternion offset_rotate;
    Vector3f left, up, direction;
  };
  const Row rows[] = {
      // Node turned 90 degrees about Z: left from its X column, direction the negated Z.
      {"turned about Z", Quaternion(kHalf, 0, 0, kHalf), Quaternion(), Vector3f(0, 1, 0),
       Vector3f(-1, 0, 0), Vector3f(0, 0, -1)},
      // Offset turned 180 degrees about Y: the direction is the node's world Z column.
      {"offset turned about Y", Quaternion(), Quaternion(0, 0, 1, 0), Vector3f(-1, 0, 0),
       Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<CameraNode> node = new CameraNode();
    Pointer<Camera> camera = new Camera();
    node->SetCamera(camera.Get());
    node->SetLocalTranslate(Vector3f(4, 5, 6));
    node->SetLocalRotate(row.rotate);
    node->SetOffsetRotate(row.offset_rotate);
    node->UpdateWorldState(0.0f);
    ExpectVectorNear(camera->GetLocation(), Vector3f(4, 5, 6));
    ExpectVectorNear(camera->GetLeft(), row.left);
    ExpectVectorNear(camera->GetUp(), row.up);
    ExpectVectorNear(camera->GetDirection(), row.direction);
    // The planes follow the new frame: the near plane faces along the direction.
    ExpectVectorNear(camera->GetPlane(Camera::NEAR_PLANE).Normal, row.direction);
  }
}

TEST(CameraNodes, ATargetCameraLooksAtItsTargetNode) {
  Pointer<Node> root = new Node();
  Pointer<CameraTargetNode> aim = new CameraTargetNode();
  Pointer<CameraNode> carrier = new CameraNode();
  Pointer<Camera> camera = new Camera();
  camera->SetType(Camera::TARGET);
  aim->SetCamera(camera.Get());
  carrier->SetCamera(camera.Get());
  aim->SetLocalTranslate(Vector3f(3, 0, 0));
  aim->SetOffsetTranslate(Vector3f(0, 50, 0));  // the offset does not move the target
  root->SetChild(0, aim.Get());                 // walked before the carrier
  root->SetChild(1, carrier.Get());

  root->UpdateWorldState(0.0f);
  ExpectVectorNear(camera->GetTargetPosition(), Vector3f(3, 0, 0));
  ExpectVectorNear(camera->GetDirection(), Vector3f(3, 0, 0));
  EXPECT_NEAR(camera->GetTargetDistance(), 3.0f, 1e-6f);
  ExpectVectorNear(camera->GetLeft(), Vector3f(-1, 0, 0));
  ExpectVectorNear(camera->GetUp(), Vector3f(0, 0, 1));

  // The carrier moves; the distance was measured from the previous location.
  carrier->SetLocalTranslate(Vector3f(1, 0, 0));
  root->UpdateWorldState(1.0f);
  ExpectVectorNear(camera->GetLocation(), Vector3f(1, 0, 0));
  ExpectVectorNear(camera->GetDirection(), Vector3f(2, 0, 0));
  EXPECT_NEAR(camera->GetTargetDistance(), 3.0f, 1e-6f);

  // Inheriting the target's up vector takes the aiming node's Z column.
  camera->SetInheritTargetUp(true);
  aim->SetLocalRotate(Quaternion(kHalf, kHalf, 0, 0));  // Z column becomes (0, -1, 0)
  aim->UpdateWorldState(2.0f);
  ExpectVectorNear(camera->GetUp(), Vector3f(0, -1, 0));
}

TEST(CameraNodes, AFreeCameraOnlyStoresTheTarget) {
  Pointer<Camera> camera = new Camera();
  const Plane near_before = camera->GetPlane(Camera::NEAR_PLANE);
  Matrix4f world = Matrix4f::IDENTITY;
  world.m[0][3] = 9;
  camera->SetTargetFromWorld(world);
  EXPECT_EQ(camera->GetTargetPosition(), Vector3f(9, 0, 0));
  EXPECT_EQ(camera->GetLeft(), Vector3f(-1, 0, 0));
  EXPECT_EQ(camera->GetUp(), Vector3f(0, 0, 1));
  EXPECT_EQ(camera->GetDirection(), Vector3f(0, 0, 1));
  EXPECT_EQ(camera->GetTargetDistance(), 10.0f);
  EXPECT_EQ(camera->GetPlane(Camera::NEAR_PLANE), near_before);
}

TEST(CameraKeys, ProjectionSettingsAreKeyed) {
  Pointer<Camera> camera = new Camera();
  const struct {
    int32_t key;
    float value;
    float (Camera::*get)() const;
  } rows[] = {
      {1224, 45, &Camera::GetFOV},      {1225, 12, &Camera::GetTargetDistance},
      {1226, 80, &Camera::GetFar},      {1227, 0.5f, &Camera::GetNear},
      {1229, 15, &Camera::GetRoll},     {1230, 70, &Camera::GetClipFar},
      {1231, 0.25f, &Camera::GetClipNear},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    *static_cast<float*>(camera->GetKeyedValue(row.key)) = row.value;
    EXPECT_EQ(((*camera).*row.get)(), row.value);
  }
  *static_cast<uint8_t*>(camera->GetKeyedValue(1228)) = 1;
  EXPECT_TRUE(camera->IsOrtographics());
}

TEST(CameraStream, StoredFieldsLoadAndSaveBack) {
  StreamBuilder b;
  b.TopLevel();
  CameraRecord(b, 1, 2, 2);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* camera = static_cast<Camera*>(Object::CastTo(stream.GetTopLevel(0), Camera::TYPE));
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->GetNear(), 1.0f);
  EXPECT_EQ(camera->GetFar(), 50.0f);
  EXPECT_EQ(camera->GetFrustumLeft(), -0.4f);
  EXPECT_EQ(camera->GetFrustumBottom(), -0.3f);
  EXPECT_EQ(camera->GetViewportLeft(), 0.25f);
  EXPECT_EQ(camera->GetViewportRight(), 0.75f);
  EXPECT_EQ(camera->GetViewportTop(), 1.0f);
  EXPECT_EQ(camera->GetViewportBottom(), 0.5f);
  EXPECT_EQ(camera->GetLocation(), Vector3f(1, 2, 3));
  EXPECT_EQ(camera->GetDirection(), Vector3f(0, 0, 1));
  EXPECT_EQ(camera->GetPlaneQuantity(), 2);
  EXPECT_EQ(camera->GetPlane(1), Plane(Vector3f(1, 0, 0), 1));
  EXPECT_EQ(camera->GetType(), Camera::TARGET);
  EXPECT_EQ(camera->GetFOV(), 60.0f);
  EXPECT_EQ(camera->GetTargetDistance(), 7.0f);
  EXPECT_TRUE(camera->IsOrtographics());
  EXPECT_EQ(camera->GetViewAxis(), -1);
  EXPECT_TRUE(camera->GetViewFlip());
  EXPECT_TRUE(camera->GetInheritTargetUp());
  EXPECT_EQ(camera->GetClipNear(), 0.5f);
  EXPECT_EQ(camera->GetClipFar(), 40.0f);
  EXPECT_EQ(camera->GetDiskSize(), camera->Object::GetDiskSize() + 116 + 32);
  EXPECT_EQ(camera->GetMemorySize(), 748 + 4);
  zel_test::ExpectRoundTrip({camera});
}

TEST(CameraStream, ADrawnFrameLeavesTheStoredPlanesAndTheSavedStreamAsLoaded) {
  // Six stored planes (i, 0, 0) with constant i: the point (0.5, 0, 0) lies behind plane 1
  // (0.5 - 1 < 0), (3, 0, 0) behind none. The drawn view is the identity, whose planes are
  // the box -1 <= x, y, z <= 1: (0.5, 0, 0) inside, (3, 0, 0) behind the right plane.
  StreamBuilder b;
  b.TopLevel();
  CameraRecord(b, 1, 6, 6);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* camera = static_cast<Camera*>(Object::CastTo(stream.GetTopLevel(0), Camera::TYPE));
  ASSERT_NE(camera, nullptr);
  const std::vector<uint8_t> loaded = zel_test::SaveObjects({camera});
  const Vector3f inside(0.5f, 0, 0);
  const Vector3f beside(3, 0, 0);
  EXPECT_TRUE(camera->IsPolygonCulled(1, &inside, false));
  EXPECT_FALSE(camera->IsPolygonCulled(1, &beside, false));
  {
    const Camera::DrawnViewScope drawn(*camera, Matrix4f::IDENTITY);
    ASSERT_TRUE(drawn.IsSet());
    EXPECT_FALSE(camera->IsPolygonCulled(1, &inside, false));
    EXPECT_TRUE(camera->IsPolygonCulled(1, &beside, false));
    ExpectPlane(camera->GetCullingPlane(Camera::RIGHT_PLANE), Vector3f(-1, 0, 0), -1);
    // A save in the middle of the frame stores what was loaded.
    EXPECT_EQ(camera->GetPlane(Camera::RIGHT_PLANE), Plane(Vector3f(1, 0, 0), 1));
    EXPECT_EQ(zel_test::SaveObjects({camera}), loaded);
  }
  EXPECT_FALSE(camera->HasDrawnView());
  EXPECT_TRUE(camera->IsPolygonCulled(1, &inside, false));
  EXPECT_FALSE(camera->IsPolygonCulled(1, &beside, false));
  EXPECT_EQ(zel_test::SaveObjects({camera}), loaded);
}

namespace {

// A camera storing four planes draws the identity's view (in `drawn`) through a portal, which
// pushes its first plane as plane 4, where the drawn view's far plane would be: the pushed plane
// culls z > 0.5, the drawn far plane only z > 1.
void DrawThroughAPortal(Camera& camera, std::optional<Camera::DrawnViewScope>& drawn) {
  ASSERT_TRUE(camera.SetPlaneQuantity(4));
  drawn.emplace(camera, Matrix4f::IDENTITY);
  ASSERT_TRUE(drawn->IsSet());
  ASSERT_TRUE(camera.SetPlane(4, Plane(Vector3f(0, 0, -1), -0.5f)));
  ASSERT_TRUE(camera.SetPlaneQuantity(5));
}

}  // namespace

TEST(CameraPlanes, APlaneSetDuringADrawnViewIsCulledAgainst) {
  // The point (0, 0, 0.8) is inside the drawn sides.
  Pointer<Camera> camera = new Camera();
  std::optional<Camera::DrawnViewScope> drawn;
  ASSERT_NO_FATAL_FAILURE(DrawThroughAPortal(*camera, drawn));
  const Vector3f point(0, 0, 0.8f);
  EXPECT_TRUE(camera->IsPolygonCulled(1, &point, false));
  ExpectPlane(camera->GetCullingPlane(Camera::RIGHT_PLANE), Vector3f(-1, 0, 0), -1);
}

namespace {

// The normals of a drawn view's planes when the view is the identity (the box -1 <= x, y, z <= 1)
// or the identity scaled, in plane order.
const Vector3f kIdentityNormals[Camera::FRUSTUM_PLANES] = {
    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};

}  // namespace

TEST(CameraPlanes, APoppedPlaneGivesTheDrawnPlaneBack) {
  // The portal is done and pops its plane: the far plane culling sees (and a terrain block is
  // tested against) is the drawn view's again, z <= 1, not z <= 0.5.
  Pointer<Camera> camera = new Camera();
  std::optional<Camera::DrawnViewScope> drawn;
  ASSERT_NO_FATAL_FAILURE(DrawThroughAPortal(*camera, drawn));
  ExpectPlane(camera->GetCullingPlane(Camera::FAR_PLANE), Vector3f(0, 0, -1), -0.5f);
  ASSERT_TRUE(camera->SetPlaneQuantity(4));
  ExpectPlane(camera->GetCullingPlane(Camera::FAR_PLANE), Vector3f(0, 0, -1), -1);
  // The stored plane stays as set.
  EXPECT_EQ(camera->GetPlane(Camera::FAR_PLANE), Plane(Vector3f(0, 0, -1), -0.5f));
}

TEST(CameraPlanes, APlaneSetDuringADrawnViewTakesOverThatPlaneOnly) {
  // Whichever of the six planes is set, culling sees the set plane there and the drawn view's
  // planes everywhere else.
  const Plane set(Vector3f(0, 0.6f, 0.8f), 7.0f);
  for (int32_t index = 0; index < Camera::FRUSTUM_PLANES; ++index) {
    SCOPED_TRACE(index);
    Pointer<Camera> camera = new Camera();
    const Camera::DrawnViewScope drawn(*camera, Matrix4f::IDENTITY);
    ASSERT_TRUE(drawn.IsSet());
    ASSERT_TRUE(camera->SetPlane(index, set));
    for (int32_t i = 0; i < Camera::FRUSTUM_PLANES; ++i) {
      SCOPED_TRACE(i);
      if (i == index) {
        EXPECT_EQ(camera->GetCullingPlane(i), set);
      } else {
        ExpectPlane(camera->GetCullingPlane(i), kIdentityNormals[i], -1);
      }
    }
  }
}

TEST(CameraPlanes, AnInnerDrawnViewGivesBackTheOuterOneAsItStood) {
  // The outer view is the identity scaled by 2 (the box -0.5 to 0.5), with plane 4 taken over;
  // an inner view (the identity) sets all six planes while it lasts and, when it ends, the
  // outer planes are back, plane 4 still the one that was set.
  Pointer<Camera> camera = new Camera();
  Matrix4f halved = Matrix4f::IDENTITY;
  for (int r = 0; r < 3; ++r) halved.m[r][r] = 2.0f;
  const Plane set(Vector3f(0, 0.6f, 0.8f), 7.0f);
  {
    const Camera::DrawnViewScope outer(*camera, halved);
    ASSERT_TRUE(outer.IsSet());
    ASSERT_TRUE(camera->SetPlane(Camera::FAR_PLANE, set));
    {
      const Camera::DrawnViewScope inner(*camera, Matrix4f::IDENTITY);
      ASSERT_TRUE(inner.IsSet());
      ExpectPlane(camera->GetCullingPlane(Camera::FAR_PLANE), Vector3f(0, 0, -1), -1);
    }
    EXPECT_TRUE(camera->HasDrawnView());
    for (int32_t i = 0; i < Camera::FRUSTUM_PLANES; ++i) {
      SCOPED_TRACE(i);
      if (i == Camera::FAR_PLANE) {
        EXPECT_EQ(camera->GetCullingPlane(i), set);
      } else {
        ExpectPlane(camera->GetCullingPlane(i), kIdentityNormals[i], -0.5f);
      }
    }
  }
  EXPECT_FALSE(camera->HasDrawnView());
  EXPECT_EQ(camera->GetCullingPlane(Camera::FAR_PLANE), set);
}

TEST(CameraStream, APlaneQuantityOutsideThePlaneArrayIsALoadError) {
  struct Row {
    int32_t quantity;
    int32_t written;
    bool loads;
  };
  const Row rows[] = {{32, 32, true}, {33, 33, false}, {-1, 0, false}, {1000, 40, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.quantity);
    StreamBuilder b;
    b.TopLevel();
    CameraRecord(b, 1, row.quantity, row.written);
    SceneStream stream;
    EXPECT_EQ(zel_test::LoadBytes(stream, b.bytes), row.loads);
  }
}

TEST(CameraStream, CameraNodesLinkOnlyCameras) {
  // The first node names the camera, the second names a node instead of a camera.
  StreamBuilder b;
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelCameraNode", 1, {}).UInt32(3);
  b.TopLevel();
  zel_test::NodeRecord(b, "ZelCameraTargetNode", 2, {}).UInt32(1);
  CameraRecord(b, 3, 6, 6);
  SceneStream stream;
  ASSERT_TRUE(zel_test::LoadBytes(stream, b.bytes));
  auto* carrier = static_cast<CameraNode*>(Object::CastTo(stream.GetTopLevel(0), CameraNode::TYPE));
  auto* aim = static_cast<CameraTargetNode*>(
      Object::CastTo(stream.GetTopLevel(1), CameraTargetNode::TYPE));
  ASSERT_NE(carrier, nullptr);
  ASSERT_NE(aim, nullptr);
  ASSERT_NE(carrier->GetCamera(), nullptr);
  EXPECT_STREQ(carrier->GetCamera()->GetName(), "cam");
  EXPECT_EQ(aim->GetCamera(), nullptr);
  EXPECT_EQ(carrier->FindByName("cam"), carrier->GetCamera());
  EXPECT_EQ(carrier->GetDiskSize(), carrier->Node::GetDiskSize() + 4);
  EXPECT_EQ(carrier->GetMemorySize(), carrier->Spatial::GetMemorySize() + 28);  // no slots
  aim->UpdateWorldState(0.0f);  // behaves as a plain node
  zel_test::ExpectRoundTrip({carrier, aim});
}

TEST(CameraText, LinesOfFreeAndTargetCameras) {
  Pointer<Camera> camera = new Camera();
  camera->SetViewport(0.25f, 0.75f, 1, 0.5f);
  std::unique_ptr<TextTree> tree = camera->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 13);
  EXPECT_STREQ(tree->GetString(0), "ZelCamera");
  EXPECT_STREQ(tree->GetString(1), "type = FREE");
  EXPECT_STREQ(tree->GetString(2),
               "frustum = n: 1.000000, f:2.000000, l:-0.500000, r:0.500000, t:0.500000, "
               "b:-0.500000");
  EXPECT_STREQ(tree->GetString(3), "viewport = l: 0.250000, r:0.750000, t:1.000000, b:0.500000");
  EXPECT_STREQ(tree->GetString(7), "direction vec = (x: 0.000000, y: 0.000000, z: 1.000000)");
  EXPECT_STREQ(tree->GetString(8), "FOV = 3.141593");
  EXPECT_STREQ(tree->GetString(10), "ortographics = false");
  EXPECT_STREQ(tree->GetString(12), "clip far = 2.000000");
  ASSERT_EQ(tree->GetChildCount(), 1);
  EXPECT_EQ(std::string(tree->GetChild(0)->GetString(0)).rfind("ZelObject", 0), 0u);

  camera->SetType(Camera::TARGET);
  tree = camera->BuildTextTree(true);
  ASSERT_EQ(tree->GetStringCount(), 16);
  EXPECT_STREQ(tree->GetString(1), "type = TARGET");
  EXPECT_STREQ(tree->GetString(13), "view axis = 2");
  EXPECT_STREQ(tree->GetString(14), "view flip = false");
  EXPECT_STREQ(tree->GetString(15), "inherit target's up vector= false");

  Pointer<CameraNode> carrier = new CameraNode();
  Pointer<CameraTargetNode> aim = new CameraTargetNode();
  carrier->SetCamera(camera.Get());
  aim->SetCamera(camera.Get());
  std::unique_ptr<TextTree> carrier_tree = carrier->BuildTextTree(true);
  ASSERT_EQ(carrier_tree->GetChildCount(), 2);
  EXPECT_STREQ(carrier_tree->GetString(0), "ZelCameraNode");
  EXPECT_EQ(std::string(carrier_tree->GetChild(0)->GetString(0)).rfind("ZelSpatial", 0), 0u);
  EXPECT_EQ(std::string(carrier_tree->GetChild(1)->GetString(0)).rfind("ZelCamera", 0), 0u);
  EXPECT_EQ(aim->BuildTextTree(true)->GetChildCount(), 1);
}
