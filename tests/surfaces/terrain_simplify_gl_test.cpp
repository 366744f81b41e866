// Terrain pages and level-of-detail meshes drawn through the OpenGL renderer and the model
// effect, read back; and the block simplification as the camera moves.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/host_context.h"
#include "engine/foundation/host_context_scope.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_int_data_container.h"
#include "engine/scene/smart_vector2f_data_container.h"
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

// A 33 x 33 page over [-1, 1] (spacing 1/16) with ripples of elevation 0 to 1.22, and a narrow
// camera 10 above (1, 0) looking down: right and top bounds 0.05 at near 1, so at elevation z
// it sees |x - 1| and |y| up to 0.05 (10 - z). Whatever the elevation it sees x from 0.561 and
// |y| up to 0.439, and nowhere x below 0.5: the left half of the page lies outside the view.
Pointer<TerrainPage> MakeWidePage() {
  const uint16_t size = 33;
  std::vector<uint16_t> heights(size * size);
  for (uint16_t r = 0; r < size; ++r) {
    for (uint16_t c = 0; c < size; ++c) {
      heights[r * size + c] = static_cast<uint16_t>(((c * 7 + r * 13) % 5) * 10000);
    }
  }
  return new TerrainPage(size, heights, Vector2f(-1.0f, -1.0f), 0.0f, 2.0f, 0.0625f);
}

// The rebuilt triangles in grid units of the page (column, row of each corner).
struct GridTriangle {
  int32_t corner[3][2];
};

std::vector<GridTriangle> GridTriangles(const TerrainPage& page) {
  std::vector<GridTriangle> triangles;
  const SmartVector3fDataContainer* positions = page.GetVertexContainer();
  for (int32_t t = 0; t < page.GetTriangleQuantity(); ++t) {
    int32_t index[3];
    EXPECT_TRUE(page.GetTriangleIndices(t, index[0], index[1], index[2]));
    GridTriangle g{};
    for (int32_t k = 0; k < 3; ++k) {
      const Vector3f& p = *positions->At(index[k]);
      g.corner[k][0] = static_cast<int32_t>(std::lround((p.X + 1.0f) * 16.0f));
      g.corner[k][1] = static_cast<int32_t>(std::lround((p.Y + 1.0f) * 16.0f));
    }
    triangles.push_back(g);
  }
  return triangles;
}

// Twice the signed area of (a, b, p).
int32_t Side(const int32_t* a, const int32_t* b, const int32_t* p) {
  return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]);
}

class TerrainViewGlTest : public SurfacesGlTest {
 protected:
  void SetUp() override {
    SurfacesGlTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    camera_->SetFrustum(1.0f, 1000.0f, -0.05f, 0.05f, 0.05f, -0.05f);
    LookFrom(Vector3f(1.0f, 0.0f, 10.0f));
  }
  void LookFrom(const Vector3f& eye) {
    camera_->SetFrame(eye, Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                      Vector3f(0.0f, 0.0f, -1.0f));
    renderer_->SetCamera(camera_.Get());
  }
  // The page at the root: model and world coordinates are one.
  void SimplifyAndRebuild(TerrainPage& page) {
    page.ResetBlocks();
    page.Simplify(*renderer_, false, camera_->GetLocation(), camera_->GetDirection());
    page.Rebuild();
  }
};

TEST_F(TerrainViewGlTest, APageOutsideTheViewIsNotVisibleAndOnlyTheSeenPartIsBuilt) {
  Pointer<TerrainPage> page = MakeWidePage();
  EXPECT_TRUE(page->IsVisible(*camera_));
  LookFrom(Vector3f(5.0f, 0.0f, 10.0f));
  EXPECT_FALSE(page->IsVisible(*camera_));
  LookFrom(Vector3f(1.0f, 0.0f, 10.0f));
  SimplifyAndRebuild(*page);
  ASSERT_GT(page->GetTriangleQuantity(), 2);
  // The root's quadrants split the page at x = 0; the blocks of the left half are never seen,
  // so they give no triangles.
  for (const GridTriangle& t : GridTriangles(*page)) {
    for (const auto& corner : t.corner) EXPECT_GE(corner[0], 16);
  }
}

// Inside the part of the page the camera sees, every point lies in exactly one triangle (no
// gap, no overlap), and no triangle's edge passes a corner of another without that corner
// being its own (no T-junction, where a crack would open).
TEST_F(TerrainViewGlTest, APartlyVisiblePageIsCoveredWithoutCracks) {
  Pointer<TerrainPage> page = MakeWidePage();
  SimplifyAndRebuild(*page);
  const std::vector<GridTriangle> triangles = GridTriangles(*page);
  ASSERT_GT(triangles.size(), 2u);

  std::vector<std::array<int32_t, 2>> corners;
  for (const GridTriangle& t : triangles) {
    for (const auto& c : t.corner) corners.push_back({c[0], c[1]});
  }
  int32_t fine = 0;  // triangles of half a cell
  for (const GridTriangle& t : triangles) {
    if (std::abs(Side(t.corner[0], t.corner[1], t.corner[2])) == 1) ++fine;
    for (int32_t e = 0; e < 3; ++e) {
      const int32_t* a = t.corner[e];
      const int32_t* b = t.corner[(e + 1) % 3];
      for (const auto& c : corners) {
        if (Side(a, b, c.data()) != 0) continue;
        const int32_t along = (c[0] - a[0]) * (b[0] - a[0]) + (c[1] - a[1]) * (b[1] - a[1]);
        const int32_t length = (b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]);
        EXPECT_FALSE(along > 0 && along < length)
            << "corner (" << c[0] << ", " << c[1] << ") on the edge (" << a[0] << ", " << a[1]
            << ") - (" << b[0] << ", " << b[1] << ")";
      }
    }
  }
  // Fine and coarse triangles both, so the check crosses changes of level.
  EXPECT_GT(fine, 0);
  EXPECT_LT(fine, static_cast<int32_t>(triangles.size()));

  // Cells 25 to 31 across and 9 to 22 up lie in the view at every elevation (x from 0.5625,
  // |y| up to 0.4375). Four points of each cell, off every grid line and diagonal, in quarter
  // cells.
  for (int32_t column = 25; column <= 31; ++column) {
    for (int32_t row = 9; row <= 22; ++row) {
      const int32_t points[4][2] = {{4 * column + 1, 4 * row + 2}, {4 * column + 3, 4 * row + 2},
                                    {4 * column + 2, 4 * row + 1}, {4 * column + 2, 4 * row + 3}};
      for (const auto& p : points) {
        int32_t inside = 0;
        for (const GridTriangle& t : triangles) {
          int32_t q[3][2];
          for (int32_t k = 0; k < 3; ++k) {
            q[k][0] = 4 * t.corner[k][0];
            q[k][1] = 4 * t.corner[k][1];
          }
          const int32_t s0 = Side(q[0], q[1], p);
          const int32_t s1 = Side(q[1], q[2], p);
          const int32_t s2 = Side(q[2], q[0], p);
          if ((s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0)) ++inside;
        }
        EXPECT_EQ(inside, 1) << "point (" << p[0] / 4.0f << ", " << p[1] / 4.0f << ")";
      }
    }
  }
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

// A page scaled uniformly is simplified as it is drawn: the eye goes into the page's model
// frame, where the errors are measured, through the scale too. The 3 x 3 page over model
// [0, 2]^2 has one raised sample, the centre (1, 1) at elevation 1; the world tolerance is
// set to 0.01. Its centre vertex is enabled when (dz^2 + r^2)^2 x 0.01 < r^2 x 1, with dz and
// r the eye's height above it and its distance beside it in model units: from the model eye
// (4, 1, 5), r = 3 and dz = 4, 6.25 < 9, and the page draws 4 triangles; from (7, 1, 9),
// r = 6 and dz = 8, 100 > 36, and it draws 2. The parent moves the page by (20, -10, 3),
// turns it about z by the angle of cosine 0.8 and sine 0.6 and scales it by s: the model
// eye (x, y, z) is at (20, -10, 3) + s (0.8 x - 0.6 y, 0.6 x + 0.8 y, z) in the world.
TEST_F(SurfacesGlTest, AUniformlyScaledPageMeasuresItsErrorsFromTheEyeInItsModelFrame) {
  struct Row {
    const char* name;
    float scale;
    Vector3f turned_eye;  // (0.8 x - 0.6 y, 0.6 x + 0.8 y, z) of the model eye
    int32_t triangles;
  };
  const Row rows[] = {
      {"unscaled, near", 1.0f, {2.6f, 3.2f, 5.0f}, 4},
      {"unscaled, far", 1.0f, {5.0f, 5.0f, 9.0f}, 2},
      {"scaled by 2.5, near", 2.5f, {2.6f, 3.2f, 5.0f}, 4},
      {"scaled by 2.5, far", 2.5f, {5.0f, 5.0f, 9.0f}, 2},
      // Its determinant, 6.4e-8, is below the float epsilon.
      {"scaled by 0.004, near", 0.004f, {2.6f, 3.2f, 5.0f}, 4},
      {"scaled by 0.004, far", 0.004f, {5.0f, 5.0f, 9.0f}, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<uint16_t> heights(9, 0);
    heights[4] = 65535;
    Pointer<TerrainPage> page =
        new TerrainPage(3, std::move(heights), Vector2f(0.0f, 0.0f), 0.0f, 1.0f, 1.0f);
    page->SetWorldTolerance(0.01f);
    Pointer<Node> parent = new Node();
    parent->SetLocalTranslate(Vector3f(20.0f, -10.0f, 3.0f));
    // Half the angle: cos = sqrt(0.9), sin = sqrt(0.1).
    parent->SetLocalRotate(Quaternion(0.9486833f, 0.0f, 0.0f, 0.3162278f));
    parent->SetLocalScale(Vector3f(row.scale, row.scale, row.scale));
    parent->SetChild(0, page.Get());
    parent->UpdateWorldState(0.0f);

    // Looking straight down with a 90-degree view, near enough for the smallest page: the
    // whole page is in view from either eye.
    const Vector3f eye =
        Vector3f::Add(Vector3f(20.0f, -10.0f, 3.0f), Vector3f::Scale(row.turned_eye, row.scale));
    camera_->SetFrustum(0.001f, 10000.0f, -0.001f, 0.001f, 0.001f, -0.001f);
    camera_->SetFrame(eye, Vector3f(-1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                      Vector3f(0.0f, 0.0f, -1.0f));
    renderer_->SetCamera(camera_.Get());
    ASSERT_TRUE(page->SimplifyForCamera(*renderer_));
    page->Rebuild();
    EXPECT_EQ(page->GetTriangleQuantity(), row.triangles);
  }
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

// The arrays of a grid over [-4, 4]^2 at z = 0, every vertex's values its own and the colours
// by corner parity, so that a permuted array shows in the frame (the view sees the middle
// quarter, about three pixels a cell). 23 x 23 vertices: 4232 bytes of texture coordinates,
// the smallest array, so every one of them goes into a buffer object.
struct GridArrays {
  static constexpr int32_t kCells = 22;
  static constexpr int32_t kSide = kCells + 1;
  static constexpr int32_t kVertices = kSide * kSide;
  static constexpr int32_t kTriangles = 2 * kCells * kCells;

  GridArrays()
      : vertices(new SmartVector3fDataContainer(kVertices)),
        normals(new SmartVector3fDataContainer(kVertices)),
        colors(new SmartColorRGBDataContainer(kVertices)),
        texture(new SmartVector2fDataContainer(kVertices)),
        indices(new SmartIntDataContainer()) {
    for (int32_t j = 0; j < kSide; ++j) {
      for (int32_t i = 0; i < kSide; ++i) {
        const float u = static_cast<float>(i) / kCells;
        const float v = static_cast<float>(j) / kCells;
        const int32_t n = j * kSide + i;
        vertices->Set(n, Vector3f(8.0f * u - 4.0f, 8.0f * v - 4.0f, 0.0f));
        normals->Set(n, Vector3f(u - 0.5f, v - 0.5f, 1.0f));
        colors->Set(n, ColorRGB(static_cast<float>(i % 2), static_cast<float>(j % 2), 0.5f));
        texture->Set(n, Vector2f(u, v));
      }
    }
    for (int32_t j = 0; j < kCells; ++j) {
      for (int32_t i = 0; i < kCells; ++i) {
        const int32_t a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
        indices->Elements().insert(indices->Elements().end(), {a, b, d, a, d, c});
      }
    }
  }

  Pointer<ClodMesh> BuildMesh() const {
    Pointer<ClodMesh> mesh = new ClodMesh(kVertices, vertices.Get(), normals.Get(), colors.Get(),
                                          texture.Get(), kTriangles, indices.Get());
    mesh->AttachEffectState(new EffectModel());
    return mesh;
  }

  // Each array with the buffer target OpenGL reads it from.
  std::vector<std::tuple<const char*, SmartDataContainer*, GLenum>> All() const {
    return {{"vertices", vertices.Get(), GL_ARRAY_BUFFER_ARB},
            {"normals", normals.Get(), GL_ARRAY_BUFFER_ARB},
            {"colours", colors.Get(), GL_ARRAY_BUFFER_ARB},
            {"texture coordinates", texture.Get(), GL_ARRAY_BUFFER_ARB},
            {"indices", indices.Get(), GL_ELEMENT_ARRAY_BUFFER_ARB}};
  }

  Pointer<SmartVector3fDataContainer> vertices;
  Pointer<SmartVector3fDataContainer> normals;
  Pointer<SmartColorRGBDataContainer> colors;
  Pointer<SmartVector2fDataContainer> texture;
  Pointer<SmartIntDataContainer> indices;
};

// Whether the bytes OpenGL reads from the container's buffer object at a bind are those in
// memory.
bool BufferHoldsTheElements(SmartDataContainer& container, GLenum target) {
  std::vector<uint8_t> held(static_cast<size_t>(container.GetDataSize()));
  container.BindBuffer();
  glGetBufferSubDataARB(target, 0, container.GetDataSize(), held.data());
  container.UnbindBuffer();
  return std::memcmp(held.data(), container.GetData(), held.size()) == 0;
}

// A mesh built in memory from arrays whose buffer objects were made before (as the import's
// buffer pass makes them for the arrays it loads): the build reorders the arrays, and what is
// drawn must be the reordered arrays, as from arrays whose buffers were made after the build.
TEST_F(SurfacesGlTest, ClodMeshBuiltFromArraysWithBufferObjectsDrawsTheReorderedArrays) {
  // The arrays are read through the const access alone, which counts no change.
  GridArrays early;
  const std::vector<Vector3f> first_order = std::as_const(*early.vertices).Elements();
  for (const auto& [name, container, target] : early.All()) {
    SCOPED_TRACE(name);
    container->SetUsage(SmartDataContainer::STATIC);
    ASSERT_TRUE(container->CreateBuffer());
    ASSERT_NE(container->GetBufferId(), 0u);
  }
  Pointer<ClodMesh> built_over_buffers = early.BuildMesh();
  // The build moved the vertices, so buffers left in the first order would show.
  ASSERT_NE(std::as_const(*early.vertices).Elements(), first_order);

  GridArrays late;
  Pointer<ClodMesh> reference = late.BuildMesh();
  ASSERT_EQ(std::as_const(*late.vertices).Elements(),
            std::as_const(*early.vertices).Elements());
  reference->SelectBufferUsage();
  for (const auto& [name, container, target] : late.All()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(container->CreateBuffer());
    ASSERT_NE(container->GetBufferId(), 0u);
  }

  const auto frame_of = [this](ClodMesh& mesh) {
    PrepareToDraw();
    DrawInFrame(mesh, *renderer_);
    std::vector<std::vector<uint8_t>> pixels;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  };
  const auto expected = frame_of(*reference);
  // The parity colours make a varied frame, which a permutation cannot leave as it is.
  EXPECT_GT(std::set<std::vector<uint8_t>>(expected.begin(), expected.end()).size(), 20u);
  const auto drawn = frame_of(*built_over_buffers);
  int32_t differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += drawn[i] == expected[i] ? 0 : 1;
  EXPECT_EQ(differing, 0);

  // The normals and texture coordinates do not show in this frame: their buffers are read back.
  for (const auto& [name, container, target] : early.All()) {
    EXPECT_TRUE(BufferHoldsTheElements(*container, target)) << name;
  }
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
