#pragma once

#include <cstdint>
#include <memory>

#include "engine/scene/camera.h"

namespace zel {

// A camera that also loads its frustum into the OpenGL projection matrix and its port into the
// OpenGL viewport, for a host that lets the engine own the whole window. The scene player sets
// the projection itself and uses only the Camera part. Entered in the factory map as
// "ZelOpenGLCamera".
class OpenGLCamera : public Camera {
 public:
  static const TypeRecord TYPE;

  // A camera with no view size: ApplyViewport leaves the OpenGL viewport alone until one is set.
  OpenGLCamera();
  // Sets the projection and viewport at once, so a context must be current.
  OpenGLCamera(float width, float height);

  const TypeRecord& GetTypeRecord() const override;
  void Load(SceneStream& stream, LinkRecord& record) override;
  void Save(SceneStream& stream) override;
  std::unique_ptr<TextTree> BuildTextTree(bool expanded) override;
  int32_t GetMemorySize() const override;
  int32_t GetDiskSize() const override;

 protected:
  ~OpenGLCamera() override;

 public:
  // Stores the size, then applies the viewport.
  void SetViewSize(int32_t width, int32_t height) override;
  // The side planes, then the frustum as the OpenGL projection (the matrix mode is left at the
  // projection).
  void ApplyFrustum() override;
  // The port's share of the view size as the OpenGL viewport; nothing while the view size is
  // empty, so a camera loaded from a stream does not shrink the viewport to nothing.
  void ApplyViewport() override;

  float GetViewportWidth() const { return m_viewport_width; }
  float GetViewportHeight() const { return m_viewport_height; }

  template <class Fields>
  void StreamFields(Fields& fields);

  // Enters "ZelOpenGLCamera" in the factory map; always false.
  static bool RegisterStreamFactory();

 private:
  float m_viewport_width = 0.0f;
  float m_viewport_height = 0.0f;
};

namespace {
// Every unit that includes this header registers the class; the factory map keeps one entry.
[[maybe_unused]] const bool g_opengl_camera_registered = OpenGLCamera::RegisterStreamFactory();
}  // namespace

}  // namespace zel
