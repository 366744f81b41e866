/*
 * Checks the OpenGL camera's size accounting and type record. Its memory size grows by the name's
 * bytes plus an end byte. Its disk size exceeds a plain camera's by the longer class key and two
 * floats. A new camera derives from the camera type and starts with zero viewport width and
 * height.
 */
#include "plugins/scene/opengl_camera.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/factory_map.h"
#include "engine/foundation/pointer.h"
#include "engine/scene/camera.h"

namespace {

TEST(OpenGLCameraTest, MemorySizeCountsTheNameAndItsEnd) {
  zel::Pointer<zel::OpenGLCamera> camera(new zel::OpenGLCamera());
  const int32_t without_name = camera->GetMemorySize();
  camera->SetName("abc");
  // "abc" holds three characters and its end byte, so the size grows by 4.
  EXPECT_EQ(camera->GetMemorySize(), without_name + 4);
}

// The class key is stored with the object: "ZelOpenGLCamera" is 6 bytes longer than "ZelCamera".
TEST(OpenGLCameraTest, DiskSizeIsTheCameraPartAndTwoFloats) {
  zel::Pointer<zel::Camera> plain(new zel::Camera());
  zel::Pointer<zel::OpenGLCamera> camera(new zel::OpenGLCamera());
  plain->SetName("view");
  camera->SetName("view");
  // The camera writes a key 6 bytes longer than the plain camera's and two 4-byte floats, so 6 + 8
  // = 14 bytes more.
  EXPECT_EQ(camera->GetDiskSize(), plain->GetDiskSize() + 6 + 8);
}

TEST(OpenGLCameraTest, DerivesFromCameraAndStartsWithoutViewSize) {
  zel::Pointer<zel::OpenGLCamera> camera(new zel::OpenGLCamera());
  EXPECT_TRUE(zel::Object::DerivesFrom(camera.Get(), zel::Camera::TYPE));
  EXPECT_STREQ(camera->GetTypeRecord().GetName(), "ZelOpenGLCamera");
  EXPECT_EQ(camera->GetTypeRecord().GetBase(), &zel::Camera::TYPE);
  EXPECT_EQ(camera->GetViewportWidth(), 0.0f);
  EXPECT_EQ(camera->GetViewportHeight(), 0.0f);
}

}  // namespace
