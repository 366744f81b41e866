/*
 * Builds a camera's view transform on the current OpenGL matrix from its direction, up vector,
 * roll and location, with an extra fixed turn for target cameras. The rotation is first computed
 * into an array so that the roll axis can be handed back with it.
 */
#include "plugins/scene/camera_view.h"

#include <GL/gl.h>

#include "engine/foundation/vector3f.h"
#include "engine/scene/camera.h"

namespace {

constexpr float AXIS_TOLERANCE = 1e-6f;

// The turn a target camera's view axis and flip put before its view, and the sign its roll
// takes; free cameras, and axes outside 0 to 2, turn nothing and roll with sign -1.
float ApplyTargetAxisTurn(const zel::Camera& camera) {
  if (camera.GetType() != zel::Camera::TARGET) return -1.0f;
  const bool flip = camera.GetViewFlip();
  switch (camera.GetViewAxis()) {
    case 0:
      if (flip) {
        glRotatef(90.0f, 0.0f, -1.0f, 0.0f);
      } else {
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
      }
      break;
    case 1:
      if (flip) glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
      glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
      break;
    case 2:
      if (flip) glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
      break;
    default:
      return -1.0f;
  }
  return flip ? 1.0f : -1.0f;
}

}  // namespace

void CameraViewRotation(const zel::Camera& camera, float out[16], float axis[3]) {
  // For direction (0,0,-1) and up (0,1,0): a=(0,0,1), r=up×a=(1,0,0) and v=a×r=(0,1,0), so the
  // matrix is the identity.
  zel::Vector3f a = zel::Vector3f::Scale(camera.GetDirection(), -1.0f);
  zel::Vector3f u = camera.GetUp();
  zel::Vector3f::NormalizeWithTolerance(a, AXIS_TOLERANCE);
  zel::Vector3f::NormalizeWithTolerance(u, AXIS_TOLERANCE);
  // r comes from the up vector, but v is rebuilt from a and r, so the up vector need not be square
  // to the direction.
  zel::Vector3f r = zel::Vector3f::Cross(u, a);
  zel::Vector3f::NormalizeWithTolerance(r, AXIS_TOLERANCE);
  zel::Vector3f v = zel::Vector3f::Cross(a, r);
  zel::Vector3f::NormalizeWithTolerance(v, AXIS_TOLERANCE);
  const float matrix[16] = {r.X, v.X, a.X, 0.0f, r.Y, v.Y, a.Y, 0.0f,
                            r.Z, v.Z, a.Z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 16; ++i) out[i] = matrix[i];
  axis[0] = a.X;
  axis[1] = a.Y;
  axis[2] = a.Z;
}

void ApplyCameraView(const zel::Camera& camera) {
  float rotation[16];
  float axis[3];
  CameraViewRotation(camera, rotation, axis);
  // Called before glMultMatrixf, so the axis turn multiplies on the left and acts on vertices
  // after the camera rotation.
  const float roll_sign = ApplyTargetAxisTurn(camera);
  glMultMatrixf(rotation);
  glRotated(roll_sign * camera.GetRoll(), axis[0], axis[1], axis[2]);
  const zel::Vector3f& location = camera.GetLocation();
  // The translation is multiplied last, so vertices are moved relative to the camera location
  // before any rotation or roll.
  glTranslatef(-location.X, -location.Y, -location.Z);
}
