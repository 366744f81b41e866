// Terrain pages and level-of-detail meshes drawn through the OpenGL renderer and the model
// effect, read back; and the block simplification as the camera moves.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/surfaces/clod_mesh.h"
#include "engine/surfaces/terrain_page.h"
#include "plugins/scene/vant_ogl_renderer.h"
#include "tests/effects/effect_gl_fixture.h"

using namespace zel;

namespace {

constexpr int kSize = effects_test::EffectGlTest::kWidth;
const std::vector<uint8_t> kWhite = {255, 255, 255};
const std::vector<uint8_t> kBlack = {0, 0, 0};

class SurfacesGlTest : public effects_test::EffectGlTest {
 protected:
  void SetUp() override {
    EffectGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    renderer_ = new VantOGLRenderer(kSize, kSize);
    renderer_->ProbeExtensions();
    camera_ = new Camera();
    camera_->SetFrustum(1.0f, 1000.0f, -0.5f, 0.5f, 0.5f, -0.5f);
    LookDownFrom(100.0f);
  }
  void TearDown() override {
    renderer_ = nullptr;
    EffectGlTest::TearDown();
  }

  // The camera above the page's centre, looking down.
  void LookDownFrom(float height) {
    camera_->SetFrame(Vector3f(0.0f, 0.0f, height), Vector3f(-1.0f, 0.0f, 0.0f),
                      Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
    renderer_->SetCamera(camera_.Get());
  }

  // Identity matrices after the camera's set-up, so model x and y in [-1, 1] fill the view.
  void PrepareToDraw() {
    ResetView();
    ClearToBlack();
  }

  // The draw inside a frame record, as the player makes one.
  static void DrawInFrame(Spatial& object, Renderer& renderer) {
    HostContext frame(HostContextMode::FRAME);
    HostContextScope scope(frame);
    object.Draw(renderer);
  }

  Pointer<VantOGLRenderer> renderer_;
  Pointer<Camera> camera_;
};

// A 17 x 17 page over [-1, 1] with ripples, so every block has errors.
Pointer<TerrainPage> MakeRipplePage() {
  const uint16_t size = 17;
  std::vector<uint16_t> heights(size * size);
  for (uint16_t r = 0; r < size; ++r) {
    for (uint16_t c = 0; c < size; ++c) {
      heights[r * size + c] = static_cast<uint16_t>(((c * 7 + r * 13) % 5) * 10000);
    }
  }
  return new TerrainPage(size, heights, Vector2f(-1.0f, -1.0f), 0.0f, 2.0f, 0.125f);
}

int32_t TrianglesAfterSimplifying(TerrainPage& page, Renderer& renderer, const Vector3f& eye) {
  page.ResetBlocks();
  page.Simplify(renderer, false, eye, Vector3f(0.0f, 0.0f, -1.0f));
  page.Rebuild();
  return page.GetTriangleQuantity();
}

TEST_F(SurfacesGlTest, SimplificationFollowsTheCameraDistanceAndMergesBack) {
  Pointer<TerrainPage> page = MakeRipplePage();
  EXPECT_EQ(TrianglesAfterSimplifying(*page, *renderer_, Vector3f(0, 0, 1000)), 2);
  const int32_t near = TrianglesAfterSimplifying(*page, *renderer_, Vector3f(0, 0, 0.5f));
  EXPECT_GT(near, 2);
  EXPECT_GT(page->GetQueued(), 1);
  EXPECT_LE(near, 2 * 16 * 16);
  // Far away again: the siblings merge back into the root over the passes.
  for (int i = 0; i < 4; ++i) TrianglesAfterSimplifying(*page, *renderer_, Vector3f(0, 0, 1000));
  EXPECT_EQ(page->GetQueued(), 1);
  EXPECT_EQ(page->GetTriangleQuantity(), 2);
}

TEST_F(SurfacesGlTest, DoublingThePixelToleranceQuadruplesTheWorldTolerance) {
  Pointer<TerrainPage> page = MakeRipplePage();
  page->ComputeWorldTolerance(*renderer_, 1.0f);
  const float single = page->GetWorldTolerance();
  EXPECT_FLOAT_EQ(single, (2.0f * 0.5f / (16.0f * 1.0f)) * (2.0f * 0.5f / (16.0f * 1.0f)));
  page->SetPixelTolerance(2.0f);
  page->SetWorldTolerance(-1.0f);
  page->ResetBlocks();
  page->Simplify(*renderer_, false, Vector3f(0, 0, 10), Vector3f(0, 0, -1));
  EXPECT_FLOAT_EQ(page->GetWorldTolerance(), 4.0f * single);
}

TEST_F(SurfacesGlTest, SimplifyBeforeAnyResetChangesNothingButAsksForARebuild) {
  Pointer<TerrainPage> page = MakeRipplePage();
  page->Rebuild();
  page->Simplify(*renderer_, false, Vector3f(0, 0, 2), Vector3f(0, 0, -1));
  EXPECT_EQ(page->GetQueued(), 1);
  EXPECT_TRUE(page->NeedsRebuild());
  page->Rebuild();
  EXPECT_EQ(page->GetTriangleQuantity(), 0);
}

TEST_F(SurfacesGlTest, PageDrawsOnceSimplifiedForTheRenderersCamera) {
  Pointer<TerrainPage> page = MakeRipplePage();
  page->UpdateWorldState(0.0f);
  ASSERT_TRUE(page->AttachEffectState(new EffectModel()));
  // Without a camera nobody simplifies the page, and it draws nothing.
  Pointer<VantOGLRenderer> bare = new VantOGLRenderer(kSize, kSize);
  PrepareToDraw();
  DrawInFrame(*page, *bare);
  EXPECT_EQ(Pixel(8, 8), kBlack);
  LookDownFrom(5.0f);
  PrepareToDraw();
  DrawInFrame(*page, *renderer_);
  EXPECT_GT(page->GetTriangleQuantity(), 0);
  EXPECT_EQ(Pixel(8, 8), kWhite);
  EXPECT_EQ(Pixel(1, 14), kWhite);
}

// A page as a document brings it: its buffer objects made after the import, before any
// rebuild filled the mesh data.
TEST_F(SurfacesGlTest, ImportedPageDrawsItsRebuiltMeshFromItsBufferObjects) {
  const uint16_t size = 33;
  Pointer<TerrainPage> page = new TerrainPage(size, std::vector<uint16_t>(size * size, 30000),
                                              Vector2f(-1.0f, -1.0f), 0.0f, 1.0f, 0.0625f);
  ASSERT_TRUE(page->AttachEffectState(new EffectModel()));
  page->UpdateWorldState(0.0f);
  page->SelectBufferUsage();
  SmartDataContainer* containers[] = {page->GetVertexContainer(), page->GetTextureContainer(0),
                                      page->GetIndexContainer()};
  for (SmartDataContainer* container : containers) {
    ASSERT_TRUE(container->CreateBuffer());
    ASSERT_NE(container->GetBufferId(), 0u);
  }
  LookDownFrom(5.0f);
  PrepareToDraw();
  DrawInFrame(*page, *renderer_);
  ASSERT_GT(page->GetTriangleQuantity(), 0);
  EXPECT_EQ(Pixel(8, 8), kWhite);
  EXPECT_EQ(Pixel(1, 14), kWhite);
}

// The garden's set-up: a page stood upright and moved, the camera just above its middle.
TEST_F(SurfacesGlTest, PageSimplifiesForTheCameraInItsOwnModelFrame) {
  Pointer<TerrainPage> page = MakeRipplePage();
  page->SetLocalRotate(Quaternion::FromAxisAngle(-1.5707964f, Vector3f(1.0f, 0.0f, 0.0f)));
  page->SetLocalTranslate(Vector3f(100.0f, -2.0f, 0.0f));
  page->UpdateWorldState(0.0f);
  // Fine enough that the ripples want refining from close by, not from 100 units away.
  page->SetPixelTolerance(0.1f);
  // Model z is world y: the eye lies above the model origin, looking down.
  camera_->SetFrame(Vector3f(100.0f, 1.5f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                    Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, -1.0f, 0.0f));
  renderer_->SetCamera(camera_.Get());
  ASSERT_TRUE(page->SimplifyForCamera(*renderer_));
  page->Rebuild();
  EXPECT_GT(page->GetTriangleQuantity(), 2);
  EXPECT_GT(page->GetQueued(), 1);
}

// The page below a parent moved by 100, the camera five units above its middle: the blocks
// are tested where the page is drawn, so it is seen.
TEST_F(SurfacesGlTest, PageBelowAMovedParentIsSeenFromAbove) {
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(100.0f, 0.0f, 0.0f));
  Pointer<TerrainPage> page = MakeRipplePage();
  ASSERT_TRUE(page->AttachEffectState(new EffectModel()));
  parent->SetChild(0, page.Get());
  parent->UpdateWorldState(0.0f);
  camera_->SetFrame(Vector3f(100.0f, 0.0f, 5.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                    Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, -1.0f));
  renderer_->SetCamera(camera_.Get());
  PrepareToDraw();
  // The view takes the camera's x back to the middle, so the page fills the view again.
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(-100.0f, 0.0f, 0.0f);
  DrawInFrame(*parent, *renderer_);
  EXPECT_GT(page->GetTriangleQuantity(), 0);
  EXPECT_EQ(Pixel(8, 8), kWhite);
  EXPECT_EQ(Pixel(1, 14), kWhite);
}

TEST_F(SurfacesGlTest, ClodMeshDrawsItsTargetLevel) {
  class Targeted : public ClodMesh {
   public:
    using ClodMesh::ClodMesh;
    int32_t GetTargetRecord() override { return target; }
    int32_t target = 0;
  };
  // A 4 x 4 grid over [-0.5, 0.5] with a little relief.
  Pointer<SmartVector3fDataContainer> vertices(new SmartVector3fDataContainer(25));
  Pointer<SmartIntDataContainer> indices(new SmartIntDataContainer());
  for (int32_t y = 0; y <= 4; ++y) {
    for (int32_t x = 0; x <= 4; ++x) {
      vertices->Set(y * 5 + x, Vector3f(-0.5f + 0.25f * x, -0.5f + 0.25f * y,
                                        0.01f * static_cast<float>((x * y) % 3)));
    }
  }
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const int32_t a = y * 5 + x, b = a + 1, c = a + 5, d = c + 1;
      indices->Elements().insert(indices->Elements().end(), {a, b, d, a, d, c});
    }
  }
  Pointer<Targeted> mesh =
      new Targeted(25, vertices.Get(), nullptr, nullptr, nullptr, 32, indices.Get());
  ASSERT_TRUE(mesh->AttachEffectState(new EffectModel()));
  ASSERT_GT(mesh->GetRecordCount(), 1);
  for (int32_t target : {0, mesh->GetRecordCount() - 1}) {
    SCOPED_TRACE(target);
    mesh->target = target;
    PrepareToDraw();
    DrawInFrame(*mesh, *renderer_);
    EXPECT_EQ(mesh->GetCurrentRecord(), target);
    EXPECT_EQ(Pixel(8, 8), kWhite);
    EXPECT_EQ(Pixel(1, 1), kBlack);
  }
  EXPECT_LT(mesh->GetTriangleQuantity(), 32);
}

}  // namespace
