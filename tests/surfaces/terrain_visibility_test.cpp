// Whether a terrain page's blocks are in view, with the page placed by the scene's own world
// update under a parent that stretches each axis differently, and turns it by other than a
// right angle.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/foundation/matrix4f.h"
#include "engine/foundation/pointer.h"
#include "engine/foundation/quaternion.h"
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

// Whether the page is in view of a camera 2 above (x, y, 0) looking straight down, which sees
// 0.5 around that point: through its stored frustum (bounds 0.25 at near 1), or through the
// same view handed to it as the drawn one.
bool SeenFromAbove(TerrainPage& page, float x, float y, bool drawn_view) {
  Pointer<Camera> camera = new Camera();
  const Vector3f eye(x, y, 2.0f);
  camera->SetFrustum(1.0f, 100.0f, -0.25f, 0.25f, 0.25f, -0.25f);
  camera->SetFrame(eye, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f),
                   Vector3f(0.0f, 0.0f, -1.0f));
  camera->ApplyFrustum();
  camera->ApplyFrame();
  if (drawn_view) {
    EXPECT_TRUE(camera->SetDrawnView(LookingDownPerspective(eye, 0.25f)));
  }
  return page.IsVisible(*camera);
}

// A flat 3 x 3 page over model [0, 2]^2 at elevation 0, one block, placed under the parent by
// the world update.
Pointer<TerrainPage> FlatPageUnder(Node& parent) {
  Pointer<TerrainPage> page =
      new TerrainPage(3, std::vector<uint16_t>(9, 0), Vector2f(0.0f, 0.0f), 0.0f, 3.0f, 1.0f);
  parent.SetChild(0, page.Get());
  parent.UpdateWorldState(0.0f);
  return page;
}

struct AboveRow {
  const char* name;
  float x, y;
  bool visible;
};

// Each row seen from above (SeenFromAbove) through the stored frustum and the drawn view.
void ExpectSeenFromAbove(TerrainPage& page, const std::vector<AboveRow>& rows) {
  for (bool drawn_view : {false, true}) {
    for (const AboveRow& row : rows) {
      SCOPED_TRACE(row.name);
      SCOPED_TRACE(drawn_view ? "drawn view" : "stored frustum");
      EXPECT_EQ(SeenFromAbove(page, row.x, row.y, drawn_view), row.visible);
    }
  }
}

}  // namespace

TEST(TerrainVisibilityTest, TheBlockBoxTakesTheStretchOfEveryAxis) {
  // A flat 3 x 3 page over model [0, 2]^2 at elevation 0, one block. Its parent moves it by
  // (10, 0, 0) and scales it by (4, 0.5, 1): the page lies over world x 10 to 18 and y 0 to 1.
  // A box without the stretch would lie over x 13 to 15 and y -0.5 to 1.5.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10.0f, 0.0f, 0.0f));
  parent->SetLocalScale(Vector3f(4.0f, 0.5f, 1.0f));
  Pointer<TerrainPage> page = FlatPageUnder(*parent);

  // The camera 2 above the point looking down sees 0.5 around it (bounds 0.25 at near 1).
  const std::vector<AboveRow> rows = {
      {"over the stretched end along x", 17.0f, 0.5f, true},
      {"past the stretched end along x", 19.0f, 0.5f, false},
      {"past the squeezed side along y", 14.0f, 1.8f, false},
      {"inside the squeezed side along y", 14.0f, 0.9f, true},
  };
  ExpectSeenFromAbove(*page, rows);
}

TEST(TerrainVisibilityTest, TheBlockBoxTurnsWithTheColumnsOfItsParent) {
  // The flat page over model [0, 2]^2 again. Its parent moves it by (10, 0, 0), turns it about
  // z by the angle of cosine 0.8 and sine 0.6 and stretches model x by 4 and y by 0.5 (the
  // stretch before the turn). Model x then runs along the column (3.2, 2.4, 0) and model y
  // along (-0.3, 0.4, 0): the page is 10 + u (3.2, 2.4) + v (-0.3, 0.4) for u, v in [0, 2], x
  // from 9.4 to 16.4 and y from 0 to 5.6, around the centre (12.9, 2.8). The rows (3.2, -0.3,
  // 0) and (2.4, 0.4, 0) taken for axes would put it over y 2.1 to 3.5 only, and x 7.3 to 18.5.
  Pointer<Node> parent = new Node();
  parent->SetLocalTranslate(Vector3f(10.0f, 0.0f, 0.0f));
  // Half the angle: cos = sqrt(0.9), sin = sqrt(0.1).
  parent->SetLocalRotate(Quaternion(0.9486833f, 0.0f, 0.0f, 0.3162278f));
  parent->SetLocalScale(Vector3f(4.0f, 0.5f, 1.0f));
  Pointer<TerrainPage> page = FlatPageUnder(*parent);

  // The camera 2 above the point looking down sees x and y within 0.5 of it.
  const std::vector<AboveRow> rows = {
      // Model (1.91, 1.04), near the end model x is stretched to.
      {"on the page far up its turned length", 15.8f, 5.0f, true},
      // Sees x from 17.5 on: past the page's x 16.4, inside the rows' 18.5.
      {"past the page's end, along the rows' first axis", 18.0f, 3.0f, false},
      // Model (0.22, 1.68), near the start of its turned length.
      {"on the page near its turned start", 10.2f, 1.2f, true},
      // Sees x up to 9: short of the page's x 9.4, inside the rows' 7.3.
      {"before the page's start, along the rows' first axis", 8.5f, 3.0f, false},
  };
  ExpectSeenFromAbove(*page, rows);
}
