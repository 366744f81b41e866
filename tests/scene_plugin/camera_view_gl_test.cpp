// The camera view the scene player puts on the modelview matrix, read back from OpenGL: where
// the camera's own place, the point one unit ahead of it and the point one unit above it end
// up in eye space for every view axis, flip and roll.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/foundation/pointer.h"
#include "engine/foundation/vector3f.h"
#include "engine/scene/camera.h"
#include "plugins/scene/camera_view.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using scene_plugin_test::OpenGLContextTest;
using zel::Camera;
using zel::Pointer;
using zel::Vector3f;

using Point = std::array<float, 3>;

// The camera at (1, 2, 3) looking along -x with +y up. Its view rotation has the rows
// r = up x (-direction) = (0, 0, -1), u' = (0, 1, 0) and a = (1, 0, 0): the point ahead,
// (0, 2, 3), lands on the eye's -z axis and the point above, (1, 3, 3), on its +y axis, before
// any turn or roll.
const Vector3f kLocation(1, 2, 3);
const Point kAhead = {0, 2, 3};
const Point kAbove = {1, 3, 3};

class CameraViewGlTest : public OpenGLContextTest {
 protected:
  // The modelview matrix after the camera's view was applied to the identity.
  static std::array<float, 16> ViewOf(const Camera& camera) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ApplyCameraView(camera);
    std::array<float, 16> m{};
    glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
    return m;
  }
  // Column-major matrix times the point (w = 1).
  static Point Apply(const std::array<float, 16>& m, const Point& p) {
    Point out{};
    for (int row = 0; row < 3; ++row) {
      out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    }
    return out;
  }
  static void ExpectPoint(const Point& actual, const Point& expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " " << i;
  }
};

TEST_F(CameraViewGlTest, EachAxisFlipAndRollPlaceTheViewAsWorkedOut) {
  // Roll 90 degrees turns the view about its own axis: with roll sign - the point above moves
  // to the eye's +x, with sign + to -x (the point ahead stays on the axis). Then the fixed turn
  // of a target camera's axis and flip: about y by +90 sends (x, y, z) to (z, y, -x), by -90 to
  // (-z, y, x); about x by -90 to (x, z, -y); 180 about z after that to (-x, -z, -y); 180 about
  // y to (-x, y, -z).
  struct Case {
    const char* name;
    int32_t type;
    int8_t axis;
    bool flip;
    float roll;
    Point ahead;
    Point above;
  };
  const Case cases[] = {
      {"free", Camera::FREE, 2, false, 0, {0, 0, -1}, {0, 1, 0}},
      {"free rolled", Camera::FREE, 2, false, 90, {0, 0, -1}, {1, 0, 0}},
      {"free ignores axis and flip", Camera::FREE, 0, true, 90, {0, 0, -1}, {1, 0, 0}},
      {"target axis 0", Camera::TARGET, 0, false, 90, {-1, 0, 0}, {0, 0, -1}},
      {"target axis 0 flipped", Camera::TARGET, 0, true, 90, {1, 0, 0}, {0, 0, -1}},
      {"target axis 0 unrolled", Camera::TARGET, 0, false, 0, {-1, 0, 0}, {0, 1, 0}},
      {"target axis 1", Camera::TARGET, 1, false, 90, {0, -1, 0}, {1, 0, 0}},
      {"target axis 1 flipped", Camera::TARGET, 1, true, 90, {0, 1, 0}, {1, 0, 0}},
      {"target axis 1 unrolled", Camera::TARGET, 1, false, 0, {0, -1, 0}, {0, 0, -1}},
      {"target axis 1 flipped, unrolled", Camera::TARGET, 1, true, 0, {0, 1, 0}, {0, 0, -1}},
      {"target axis 2", Camera::TARGET, 2, false, 90, {0, 0, -1}, {1, 0, 0}},
      {"target axis 2 flipped", Camera::TARGET, 2, true, 90, {0, 0, 1}, {1, 0, 0}},
      {"target axis 2 flipped, unrolled", Camera::TARGET, 2, true, 0, {0, 0, 1}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pointer<Camera> camera = new Camera();
    camera->SetFrame(kLocation, Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    camera->SetType(c.type);
    camera->SetViewAxis(c.axis);
    camera->SetViewFlip(c.flip);
    camera->SetRoll(c.roll);
    const std::array<float, 16> view = ViewOf(*camera);
    ExpectPoint(Apply(view, {kLocation.X, kLocation.Y, kLocation.Z}), {0, 0, 0}, "camera");
    ExpectPoint(Apply(view, kAhead), c.ahead, "ahead");
    ExpectPoint(Apply(view, kAbove), c.above, "above");
  }
}

// A roll of 30 degrees. With sign - (free cameras, target cameras without flip) the point
// above leans 30 degrees to the eye's right: (sin 30, cos 30, 0). A flipped target camera rolls
// with sign +, to the left, and its half turn about y then mirrors x: to the right again.
TEST_F(CameraViewGlTest, TheRollSignFollowsTheCameraKindAndFlip) {
  const float s = 0.5f;
  const float c = std::sqrt(3.0f) / 2.0f;
  struct Case {
    const char* name;
    int32_t type;
    bool flip;
    Point above;
  };
  const Case cases[] = {
      {"free", Camera::FREE, false, {s, c, 0}},
      {"free, flip set", Camera::FREE, true, {s, c, 0}},
      {"target", Camera::TARGET, false, {s, c, 0}},
      {"target flipped", Camera::TARGET, true, {s, c, 0}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Pointer<Camera> camera = new Camera();
    camera->SetFrame(kLocation, Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(-1, 0, 0));
    camera->SetType(row.type);
    camera->SetViewAxis(2);
    camera->SetViewFlip(row.flip);
    camera->SetRoll(30.0f);
    ExpectPoint(Apply(ViewOf(*camera), kAbove), row.above, "above");
  }
}

}  // namespace
