// A terrain page drawn by the 3D layer: the blocks that the page's visibility tests leave out
// are off the picture, whatever the layer's view and the camera's stored frustum bounds; and
// the view the layer culls against stays out of the camera once the frame is over.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/matrix3f.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/scene/tri_mesh.h"
#include "engine/surfaces/terrain_page.h"
#include "plugins/scene/ulk_scene_importer.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/scene_plugin/ulk_player_fixture.h"
#include "tests/scene_plugin/ulk_scene_fixture.h"

using namespace ulk_player_fixture;

namespace {

constexpr int kTerrainViewLength = 100000;
constexpr uint16_t kTerrainViewSize = 33;

// Heights with an error at every sample, so that a page simplified with a zero world tolerance
// has every vertex enabled and every block split down to the leaves wherever it is visible.
std::vector<uint16_t> TerrainViewHeights() {
  std::vector<uint16_t> heights(kTerrainViewSize * kTerrainViewSize);
  uint32_t state = 12345u;
  for (uint16_t& h : heights) {
    state = state * 1103515245u + 12345u;
    h = static_cast<uint16_t>(8000u + (state >> 16) % 50000u);
  }
  return heights;
}

// A 33 x 33 page over [-16, 16]^2, elevations 0 to 3.
zel::TerrainPage* TerrainViewPage() {
  return new zel::TerrainPage(kTerrainViewSize, TerrainViewHeights(), zel::Vector2f(-16.0f, -16.0f),
                              0.0f, 3.0f, 1.0f);
}

// The page's whole triangulation as a plain mesh, as the page emits it with every block
// visible.
zel::TriMesh* TerrainViewWholeMesh() {
  zel::Pointer<zel::TerrainPage> page = TerrainViewPage();
  zel::Pointer<zel::VantOGLRenderer> renderer = new zel::VantOGLRenderer(320, 200);
  zel::Pointer<zel::Camera> overhead = new zel::Camera();
  // Stored bounds far wider than the page, so no block is left out.
  overhead->SetFrustum(1.0f, 100000.0f, -100.0f, 100.0f, 100.0f, -100.0f);
  overhead->SetFrame(zel::Vector3f(0.0f, 0.0f, 1000.0f), zel::Vector3f(1.0f, 0.0f, 0.0f),
                     zel::Vector3f(0.0f, 1.0f, 0.0f), zel::Vector3f(0.0f, 0.0f, -1.0f));
  renderer->SetCamera(overhead.Get());
  page->SetWorldTolerance(0.0f);
  page->SimplifyForCamera(*renderer);
  page->Rebuild();
  renderer->SetCamera(nullptr);

  const int32_t vertex_count = page->GetVertexQuantity();
  const int32_t triangle_count = page->GetTriangleQuantity();
  auto* vertices = new zel::SmartVector3fDataContainer(vertex_count);
  for (int32_t i = 0; i < vertex_count; ++i) {
    vertices->Set(i, *std::as_const(*page->GetVertexContainer()).At(i));
  }
  auto* indices = new zel::SmartIntDataContainer(3 * triangle_count);
  for (int32_t t = 0; t < triangle_count; ++t) {
    int32_t a = 0, b = 0, c = 0;
    page->GetTriangleIndices(t, a, b, c);
    indices->Set(3 * t, a);
    indices->Set(3 * t + 1, b);
    indices->Set(3 * t + 2, c);
  }
  auto* mesh = new zel::TriMesh(vertex_count, vertices, nullptr, nullptr, nullptr, triangle_count,
                                indices, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
  mesh->SetName("whole");
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

// One pose of the camera and the view the layer draws it with.
struct TerrainViewCase {
  const char* name;
  zel::Vector3f eye;
  zel::Vector3f target;
  float fov;             // degrees
  Vector2C layer_scale;  // its ratio is the drawn aspect
  bool orthographic = false;
};

// A free camera at the eye looking at the target, z up: its node's columns are the view's
// right, up and backward axes.
zel::Quaternion TerrainViewLookAt(const zel::Vector3f& eye, const zel::Vector3f& target) {
  zel::Vector3f forward = zel::Vector3f::Subtract(target, eye);
  zel::Vector3f::Normalize(forward);
  zel::Vector3f right = zel::Vector3f::Cross(forward, zel::Vector3f(0.0f, 0.0f, 1.0f));
  zel::Vector3f::Normalize(right);
  const zel::Vector3f up = zel::Vector3f::Cross(right, forward);
  const zel::Vector3f back = zel::Vector3f::Scale(forward, -1.0f);
  return zel::Quaternion::FromRotationMatrix(zel::Matrix3f(right.X, up.X, back.X, right.Y, up.Y,
                                                           back.Y, right.Z, up.Z, back.Z));
}

// Root: the camera node in slot 0, the page in slot 1 and its whole triangulation in slot 2.
// The camera's stored bounds (0.5 and 0.5 at near 1) are the narrow view a camera stores by
// default; the layer draws with the field of view and its own aspect.
zel::Node* TerrainViewScene(const TerrainViewCase& c) {
  auto* root = new zel::Node();
  root->SetName("root");
  auto* camera = new zel::Camera();
  camera->SetFOV(c.fov);
  camera->SetOrtographics(c.orthographic);
  // The orthographic view is 2 x distance x tan(fov / 2) wide.
  camera->SetTargetDistance(12.0f);
  camera->SetFrustum(1.0f, 1000.0f, -0.5f, 0.5f, 0.5f, -0.5f);
  camera->SetClip(0.5f, 500.0f);
  auto* camera_node = new zel::CameraNode();
  camera_node->SetName("Cam");
  camera_node->SetCamera(camera);
  camera_node->SetLocalTranslate(c.eye);
  camera_node->SetLocalRotate(TerrainViewLookAt(c.eye, c.target));
  root->SetChild(0, camera_node);

  zel::TerrainPage* page = TerrainViewPage();
  page->SetName("land");
  page->AttachEffectState(new zel::EffectModel());
  root->SetChild(1, page);
  root->SetChild(2, TerrainViewWholeMesh());
  return root;
}

class TerrainViewDraw : public PlayerLayerTest {
 protected:
  std::vector<uint8_t> Frame() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  zel::Spatial* Slot(int32_t slot) { return importer()->GetRoot()->GetChild(slot).Get(); }
};

// How many pixels differ, and how many show something other than the background.
struct TerrainViewCount {
  int differing = 0;
  int land = 0;
};

TerrainViewCount CompareTerrainFrames(const std::vector<uint8_t>& culled,
                                      const std::vector<uint8_t>& whole) {
  TerrainViewCount count;
  for (size_t i = 0; i + 2 < whole.size(); i += 3) {
    if (culled[i] != whole[i] || culled[i + 1] != whole[i + 1] || culled[i + 2] != whole[i + 2]) {
      ++count.differing;
    }
    if (whole[i] != 0 || whole[i + 1] != 0 || whole[i + 2] != 255) ++count.land;
  }
  return count;
}

TEST_F(TerrainViewDraw, ThePageDrawsAsWithEveryBlockVisibleFromEveryPose) {
  const TerrainViewCase cases[] = {
      // Straight down from low over the centre: the stored bounds reach half as far.
      {"overhead, low", {0.0f, 0.0f, 9.0f}, {0.0f, 0.01f, 0.0f}, 90.0f, {1.0f, 1.0f}},
      // The land below the view's centre and in both lower corners.
      {"oblique", {0.0f, -22.0f, 7.0f}, {0.0f, -4.0f, 0.0f}, 90.0f, {1.0f, 1.0f}},
      // Close over the land: near blocks fill the view.
      {"near", {3.0f, 2.0f, 4.0f}, {9.0f, 10.0f, 0.0f}, 90.0f, {1.0f, 1.0f}},
      // The whole page small in the view.
      {"far", {-8.0f, -48.0f, 26.0f}, {0.0f, 0.0f, 0.0f}, 90.0f, {1.0f, 1.0f}},
      // A wide layer (aspect 1.75) and a 110-degree view.
      {"wide layer", {-2.0f, -18.0f, 6.0f}, {0.0f, 0.0f, 0.0f}, 110.0f, {1.75f, 1.0f}},
      // A tall layer with a narrow view, off to one side.
      {"narrow, tall layer", {20.0f, -20.0f, 10.0f}, {4.0f, 4.0f, 0.0f}, 40.0f, {0.6f, 1.2f}},
      // A box of a view, 24 wide, from close over the land.
      {"orthographic", {0.0f, -10.0f, 6.0f}, {0.0f, 0.0f, 0.0f}, 90.0f, {1.0f, 1.0f}, true},
  };
  for (const TerrainViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    zel::Pointer<zel::Node> root = TerrainViewScene(c);
    LayerSetup layer;
    layer.scale = c.layer_scale;
    close();
    open(square_document(root.Get(), layer, kBackground, kTerrainViewLength));
    ASSERT_NE(importer(), nullptr);
    ASSERT_TRUE(importer()->GetRoot());
    auto* page = dynamic_cast<zel::TerrainPage*>(Slot(1));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(static_cast<zel::TriMesh*>(Slot(2))->GetTriangleQuantity(),
              2 * (kTerrainViewSize - 1) * (kTerrainViewSize - 1))
        << "the whole triangulation has every quad";
    page->SetWorldTolerance(0.0f);

    Slot(2)->SetForceCull(true);
    draw();
    const std::vector<uint8_t> culled = Frame();
    Slot(1)->SetForceCull(true);
    Slot(2)->SetForceCull(false);
    draw();
    const std::vector<uint8_t> whole = Frame();

    const TerrainViewCount count = CompareTerrainFrames(culled, whole);
    EXPECT_GT(count.land, kWidth * kHeight / 20) << "the land is in the picture";
    EXPECT_EQ(count.differing, 0);
  }
}

// The camera's stream as a save writes it.
std::vector<uint8_t> TerrainViewSavedCamera(zel::Camera& camera) {
  zel::SceneStream stream;
  stream.AddTopLevel(&camera);
  std::vector<uint8_t> block;
  EXPECT_TRUE(stream.SaveToMemory(block));
  return block;
}

TEST_F(TerrainViewDraw, AFrameLeavesTheCameraAsItsOwnUpdateMakesIt) {
  // The layer draws with a 90-degree view (half-size 1 at distance 1), the camera stores
  // bounds of 0.5: the planes the frame culls against are not the camera's.
  const TerrainViewCase pose = {"oblique", {0.0f, -22.0f, 7.0f}, {0.0f, -4.0f, 0.0f}, 90.0f,
                                {1.0f, 1.0f}};
  zel::Pointer<zel::Node> root = TerrainViewScene(pose);
  close();
  open(square_document(root.Get(), LayerSetup{}, kBackground, kTerrainViewLength));
  ASSERT_NE(importer(), nullptr);
  ASSERT_NE(importer()->GetCamera(0), nullptr);
  zel::Camera* camera = importer()->GetCamera(0)->GetCamera();
  ASSERT_NE(camera, nullptr);
  draw();
  EXPECT_FALSE(camera->HasDrawnView());
  const std::vector<uint8_t> after_frame = TerrainViewSavedCamera(*camera);
  // The camera's own update, at the frame's time, gives the planes a save must store.
  camera->Update(0.0f);
  EXPECT_EQ(after_frame, TerrainViewSavedCamera(*camera));
}

}  // namespace
