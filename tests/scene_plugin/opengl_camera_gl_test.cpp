/*
 * Checks, against a live OpenGL context, what OpenGLCamera sends to OpenGL. It covers the viewport
 * made from the port fractions and view size, and the projection matrix made from the frustum. It
 * also checks that ApplyFrame and loading make no such calls, and that the stream record is the
 * plain camera's record plus the view size. Each test reads the state back through glGet calls in
 * the fixture's helpers.
 */
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundation/pointer.h"
#include "engine/foundation/scene_stream.h"
#include "engine/scene/camera.h"
#include "plugins/scene/opengl_camera.h"
#include "tests/scene_plugin/opengl_context_fixture.h"

namespace {

using scene_plugin_test::OpenGLContextTest;
using zel::OpenGLCamera;
using zel::Pointer;

class OpenGLCameraGlTest : public OpenGLContextTest {
 protected:
  // Returned as x, y, width, height, so a whole viewport compares in one EXPECT_EQ.
  static std::vector<int> Viewport() {
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
  }
  // Column-major, as OpenGL returns it, so element 14 holds the -2fn/(f-n) term.
  static std::vector<float> Projection() {
    std::vector<float> m(16);
    glGetFloatv(GL_PROJECTION_MATRIX, m.data());
    return m;
  }
};

TEST_F(OpenGLCameraGlTest, PortFractionsOfTheViewSizeBecomeTheViewport) {
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  camera->SetViewport(0.25f, 0.75f, 0.75f, 0.25f);  // left, right, top, bottom
  camera->SetViewSize(640, 480);
  // The corner is 0.25 x 640 = 160 and 0.25 x 480 = 120; the size is (0.75 - 0.25) x 640 = 320 and
  // (0.75 - 0.25) x 480 = 240.
  EXPECT_EQ(Viewport(), (std::vector<int>{160, 120, 320, 240}));
  // Parts of a pixel are dropped: 0.3 x 101 = 30.3, 0.5 x 101 = 50.5.
  camera->SetViewport(0.3f, 0.8f, 1.0f, 0.0f);
  camera->SetViewSize(101, 10);
  EXPECT_EQ(Viewport(), (std::vector<int>{30, 0, 50, 10}));
}

// No view size, a 0 x 0 one or a zero height all leave whatever viewport was set before.
TEST_F(OpenGLCameraGlTest, WithoutViewSizeTheViewportIsLeftAsItWas) {
  glViewport(1, 2, 3, 4);
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  camera->Update(0.0f);
  EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
  camera->SetViewSize(0, 0);
  EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
  camera->SetViewSize(8, 0);
  EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(OpenGLCameraGlTest, FrustumBecomesTheProjectionMatrix) {
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  struct Case {
    float near, far, left, right, top, bottom;
    std::vector<float> expected;  // column-major, worked out from the frustum formula
  };
  const Case cases[] = {
      // Symmetric: 2n/(r-l) = 1, 2n/(t-b) = 1, -(f+n)/(f-n) = -2, -2fn/(f-n) = -3.
      {1, 3, -1, 1, 1, -1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
      // Off centre: 2n/(r-l) = 1, 2n/(t-b) = 2, (r+l)/(r-l) = 1, (t+b)/(t-b) = 1.
      {1, 3, 0, 2, 1, 0, {1, 0, 0, 0, 0, 2, 0, 0, 1, 1, -2, -1, 0, 0, -3, 0}},
      // n = 2, f = 6: 2n/(r-l) = 2, -(f+n)/(f-n) = -2, -2fn/(f-n) = -6.
      {2, 6, -1, 1, 2, -2, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -6, 0}},
  };
  for (const Case& c : cases) {
    // The mode is set to modelview before each case, so the check below shows ApplyFrustum
    // switching to the projection matrix and leaving it there.
    glMatrixMode(GL_MODELVIEW);
    camera->SetFrustum(c.near, c.far, c.left, c.right, c.top, c.bottom);
    camera->ApplyFrustum();
    EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_PROJECTION);
    const std::vector<float> m = Projection();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], c.expected[i], 1e-6f) << "element " << i;
  }
}

TEST_F(OpenGLCameraGlTest, SizedConstructionSetsProjectionAndViewportAtOnce) {
  // The scale by 5 shows that the constructor loads the projection rather than multiplying onto
  // it: multiplied, element 0 would be 10 instead of 2n/(r-l) = 2/1 = 2.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(5, 5, 5);
  Pointer<OpenGLCamera> camera(new OpenGLCamera(32.0f, 16.0f));
  EXPECT_EQ(Viewport(), (std::vector<int>{0, 0, 32, 16}));
  // The camera's default frustum: n 1, f 2, l -0.5, r 0.5, t 0.5, b -0.5.
  const std::vector<float> m = Projection();
  EXPECT_NEAR(m[0], 2.0f, 1e-6f);
  EXPECT_NEAR(m[5], 2.0f, 1e-6f);
  EXPECT_NEAR(m[10], -3.0f, 1e-6f);
  EXPECT_NEAR(m[14], -4.0f, 1e-6f);
}

TEST_F(OpenGLCameraGlTest, ApplyFrameMakesNoOpenGLCall) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(1, 2, 3, 4);
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  camera->SetFrame(zel::Vector3f(1, 2, 3), zel::Vector3f(1, 0, 0), zel::Vector3f(0, 1, 0),
                   zel::Vector3f(0, 0, 1));
  camera->ApplyFrame();
  std::vector<float> modelview(16);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
  // With a frame away from the origin, the modelview still reads back as identity and the matrix
  // mode is unchanged.
  EXPECT_EQ(modelview, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(GetInt(GL_MATRIX_MODE), GL_MODELVIEW);
}

// Reads four bytes least significant first and copies the bits into a float, so the check does not
// depend on the host's byte order or on a pointer cast.
float FloatAt(const std::vector<uint8_t>& block, size_t offset) {
  uint32_t bits = static_cast<uint32_t>(block[offset]) |
                  static_cast<uint32_t>(block[offset + 1]) << 8 |
                  static_cast<uint32_t>(block[offset + 2]) << 16 |
                  static_cast<uint32_t>(block[offset + 3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

TEST_F(OpenGLCameraGlTest, StreamRecordIsTheCameraPartThenTheViewSize) {
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  Pointer<zel::Camera> plain(new zel::Camera());
  // Both cameras get the same settings, so their records can differ only where the class and the
  // view size make them.
  for (zel::Camera* c : {static_cast<zel::Camera*>(camera.Get()), plain.Get()}) {
    c->SetName("eye");
    c->SetFrustum(1.5f, 80.0f, -0.4f, 0.6f, 0.3f, -0.2f);
    c->SetViewport(0.1f, 0.9f, 0.8f, 0.2f);
    c->SetFOV(45.0f);
    c->SetClip(2.0f, 40.0f);
    c->SetOrtographics(true);
  }
  camera->SetViewSize(640, 480);

  auto save = [](zel::Object* object) {
    zel::SceneStream stream;
    stream.AddTopLevel(object);
    std::vector<uint8_t> block;
    EXPECT_TRUE(stream.SaveToMemory(block));
    return block;
  };
  const std::vector<uint8_t> block = save(camera.Get());
  const std::vector<uint8_t> plain_block = save(plain.Get());
  // The class keys differ by "OpenGL"; after the object's own part (stored id, name "eye",
  // host flag, id, controller id: 20 bytes, where the ids differ) the camera's fields are the
  // same bytes.
  ASSERT_EQ(block.size(), plain_block.size() + 6 + 8);
  const size_t camera_part = plain_block.size() - 13 - 4 - std::strlen("ZelCamera") - 20;
  // The plain record's tail is set against the OpenGL record's tail short of its last 8 bytes.
  EXPECT_TRUE(std::equal(plain_block.end() - static_cast<long>(camera_part), plain_block.end(),
                         block.end() - 8 - static_cast<long>(camera_part)));
  EXPECT_EQ(FloatAt(block, block.size() - 8), 640.0f);
  EXPECT_EQ(FloatAt(block, block.size() - 4), 480.0f);

  // Loading makes no OpenGL call that could shrink the viewport, and gives the same record.
  glViewport(1, 2, 3, 4);
  zel::SceneStream loaded;
  ASSERT_TRUE(loaded.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data()));
  ASSERT_EQ(loaded.GetTopLevelCount(), 1);
  auto* again = static_cast<OpenGLCamera*>(
      zel::Object::CastTo(loaded.GetTopLevel(0), OpenGLCamera::TYPE));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetViewportWidth(), 640.0f);
  EXPECT_EQ(again->GetViewportHeight(), 480.0f);
  EXPECT_EQ(again->GetNear(), 1.5f);
  EXPECT_EQ(again->GetClipFar(), 40.0f);
  EXPECT_TRUE(again->IsOrtographics());
  EXPECT_STREQ(again->GetName(), "eye");
  EXPECT_EQ(Viewport(), (std::vector<int>{1, 2, 3, 4}));
  // Saving the loaded camera again gives, byte for byte, the first record.
  EXPECT_EQ(save(again), block);
}

TEST_F(OpenGLCameraGlTest, TruncatedViewSizeFailsTheLoad) {
  Pointer<OpenGLCamera> camera(new OpenGLCamera());
  zel::SceneStream stream;
  stream.AddTopLevel(camera.Get());
  std::vector<uint8_t> block;
  ASSERT_TRUE(stream.SaveToMemory(block));
  // Cutting 3 bytes leaves the view height one byte long; the load fails and keeps no top-level
  // object.
  block.resize(block.size() - 3);
  zel::SceneStream loaded;
  EXPECT_FALSE(loaded.LoadFromMemory(0, static_cast<int32_t>(block.size()), block.data()));
  EXPECT_EQ(loaded.GetTopLevelCount(), 0);
}

}  // namespace
