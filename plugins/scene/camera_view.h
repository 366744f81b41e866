#pragma once

namespace zel {
class Camera;
}  // namespace zel

// Multiplies the camera's view onto the current OpenGL matrix: the fixed turn of a target
// camera's view axis and flip, the rotation into the camera's axes, the roll about the view
// direction and the move to its location. The scene player uses it for the modelview of a
// frame; the OpenGL camera leaves the matrices alone.
void ApplyCameraView(const zel::Camera& camera);

// The rotation of the camera's view in OpenGL (column-major) order, rows r, u' and a, where
// a is the reversed direction and r and u' complete it from the up vector. Also hands back a,
// the axis of the roll.
void CameraViewRotation(const zel::Camera& camera, float out[16], float axis[3]);
