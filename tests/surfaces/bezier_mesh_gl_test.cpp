// Each patch family drawn through the model effect on the tessellated inner mesh: read back,
// the surface's vertex colour covers the patch and nothing around it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/effects/effect_model.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/smart_color_rgb_data_container.h"
#include "engine/scene/smart_vector3f_data_container.h"
#include "engine/surfaces/bezier_cylinder2.h"
#include "engine/surfaces/bezier_cylinder3.h"
#include "engine/surfaces/bezier_mesh.h"
#include "engine/surfaces/bezier_rectangle2.h"
#include "engine/surfaces/bezier_rectangle3.h"
#include "engine/surfaces/bezier_triangle2.h"
#include "engine/surfaces/bezier_triangle3.h"
#include "tests/effects/effect_gl_fixture.h"

using namespace zel;

namespace {

constexpr int kSize = effects_test::EffectGlTest::kWidth;

class BezierMeshGlTest : public effects_test::EffectGlTest {
 protected:
  // The client arrays from the inner mesh, as the renderer's mesh draw sets them up, and the
  // triangles through a model effect attached to it.
  void Draw(BezierMesh& mesh) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    TriMesh* inner = mesh.GetMesh();
    ASSERT_NE(inner, nullptr);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, inner->GetVertices());
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, inner->GetColors());
    Pointer<EffectModel> effect = new EffectModel();
    ASSERT_TRUE(inner->AttachEffectState(effect.Get()));
    EXPECT_TRUE(effect->Draw());
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

};

// A net over x, y in -0.5 .. 0.5 bulging in z, every control point green.
Pointer<BezierMesh> MakeMesh(int32_t points, int columns, Pointer<BezierPatch> patch) {
  auto* positions = new SmartVector3fDataContainer();
  auto* colors = new SmartColorRGBDataContainer();
  const int rows = (points + columns - 1) / columns;
  for (int k = 0; k < points; ++k) {
    const float x = -0.5f + static_cast<float>(k % columns) / static_cast<float>(columns - 1);
    const float y = -0.5f + static_cast<float>(k / columns) / static_cast<float>(rows - 1);
    positions->Elements().emplace_back(x, y, 0.3f * static_cast<float>(k % 2));
    colors->Elements().emplace_back(0.0f, 1.0f, 0.0f);
  }
  std::vector<Pointer<BezierPatch>> patches{patch};
  return new BezierMesh(points, positions, true, colors, nullptr, std::move(patches));
}

TEST_F(BezierMeshGlTest, EachFamilyDrawsItsSurfaceThroughTheModelEffect) {
  const std::vector<uint8_t> kGreen = {0, 255, 0};
  const std::vector<uint8_t> kBlack = {0, 0, 0};
  struct Row {
    const char* name;
    int32_t points;
    int columns;
    std::function<Pointer<BezierPatch>()> make;
    bool triangle;  // covers only the half below the diagonal from (-0.5, 0.5) to (0.5, -0.5)
  };
  // The triangles' rows are laid out on the full grid; their nets use the grid points
  // row by row up to the diagonal.
  const Row rows[] = {
      {"rectangle 2", 9, 3, [] { return Pointer<BezierPatch>(new BezierRectangle2({0, 1, 2, 3, 4, 5, 6, 7, 8})); }, false},
      {"rectangle 3", 16, 4, [] {
         std::vector<int32_t> all;
         for (int32_t k = 0; k < 16; ++k) all.push_back(k);
         return Pointer<BezierPatch>(new BezierRectangle3(all)); }, false},
      {"triangle 2", 9, 3, [] { return Pointer<BezierPatch>(new BezierTriangle2({0, 1, 2, 3, 4, 6})); }, true},
      {"triangle 3", 16, 4, [] { return Pointer<BezierPatch>(new BezierTriangle3({0, 1, 2, 3, 4, 5, 6, 8, 9, 12})); }, true},
      {"cylinder 2", 9, 3, [] { return Pointer<BezierPatch>(new BezierCylinder2({0, 1, 2, 6, 7, 8})); }, false},
      {"cylinder 3", 16, 4, [] { return Pointer<BezierPatch>(new BezierCylinder3({0, 1, 2, 3, 12, 13, 14, 15})); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Pointer<BezierMesh> mesh = MakeMesh(row.points, row.columns, row.make());
    ASSERT_TRUE(mesh->SetLevel(3));
    Draw(*mesh);
    // The view spans -1 .. 1: the patch covers pixels 4 to 11 in both directions.
    EXPECT_EQ(Pixel(5, 5), kGreen);
    EXPECT_EQ(Pixel(10, 10), row.triangle ? kBlack : kGreen);
    EXPECT_EQ(Pixel(1, 1), kBlack);
    EXPECT_EQ(Pixel(14, 14), kBlack);
  }
}

}  // namespace
