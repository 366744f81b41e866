// Whether a terrain page's blocks are in view, with the page placed by the scene's own world
// update under a parent that stretches each axis differently.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"
#include "engine/scene/node.h"
#include "engine/surfaces/terrain_page.h"

using namespace zel;

namespace {

// World to clip coordinates of a symmetric perspective from `eye` looking straight down (-z,
// y up), with half-size tan_half at unit distance, near 1 and far 100.
Matrix4f LookingDownPerspective(const Vector3f& eye, float tan_half) {
  Matrix4f view = Matrix4f::IDENTITY;
  // Rows: the view's right (+x), up (+y) and backward (+z) axes.
  view.m[0][3] = -eye.X;
  view.m[1][3] = -eye.Y;
  view.m[2][3] = -eye.Z;
  const float n = 1.0f, f = 100.0f;
  Matrix4f projection;
  projection.m[0][0] = 1.0f / tan_half;
  projection.m[1][1] = 1.0f / tan_half;
  projection.m[2][2] = -(f + n) / (f - n);
  projection.m[2][3] = -2.0f * f * n / (f - n);
  projection.m[3][2] = -1.0f;
  return Matrix4f::Multiply(projection, view);
}

}  // namespace

TEST(TerrainVisibilityTest, TheBlockBoxTakesTheStretchOfEveryAxis) {
  // A flat 3 x 3 page over model [0, 2]^2 at elevation 0, one block. Its parent moves it by
  // (10, 0, 0) and scales it by (4, 0.5, 1): the page lies over world x 10 to 18 and y 0 to 1.
  // A box without the stretch would lie over x 13 to 15 and y -0.5 to 1.5.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10.0f, 0.0f, 0.0f));
  parent->SetLocalScale(Vector3f(4.0f, 0.5f, 1.0f));
  Pointer<TerrainPage> page =
      new TerrainPage(3, std::vector<uint16_t>(9, 0), Vector2f(0.0f, 0.0f), 0.0f, 3.0f, 1.0f);
  parent->SetChild(0, page.Get());
  parent->UpdateWorldState(0.0f);

  // The camera 2 above the point looking down sees 0.5 around it (bounds 0.25 at near 1).
  struct Row {
    const char* name;
    float x, y;
    bool visible;
  };
  const Row rows[] = {
      {"over the stretched end along x", 17.0f, 0.5f, true},
      {"past the stretched end along x", 19.0f, 0.5f, false},
      {"past the squeezed side along y", 14.0f, 1.8f, false},
      {"inside the squeezed side along y", 14.0f, 0.9f, true},
  };
  for (bool drawn_view : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(drawn_view ? "drawn view" : "stored frustum");
      Pointer<Camera> camera = new Camera();
      const Vector3f eye(row.x, row.y, 2.0f);
      camera->SetFrustum(1.0f, 100.0f, -0.25f, 0.25f, 0.25f, -0.25f);
      camera->SetFrame(eye, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                       Vector3f(0.0f, 0.0f, -1.0f));
      camera->ApplyFrustum();
      camera->ApplyFrame();
      if (drawn_view) {
        ASSERT_TRUE(camera->SetDrawnView(LookingDownPerspective(eye, 0.25f)));
      }
      EXPECT_EQ(page->IsVisible(*camera), row.visible);
    }
  }
}
