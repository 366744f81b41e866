/*
 * Builds the pieces the show's 3D scenes are made from, each a new heap object handed to the
 * caller: state nodes, keyframe controllers bound to a spatial, material, depth and texture
 * states, a fixed camera, and box and ball meshes. The meshes fill vertex, normal and index
 * containers in one fixed order, with triangles wound counter-clockwise as seen from outside. box
 * takes its positions from box_corners, so both must keep the same face order. Nothing is shared
 * between calls.
 */
#include "tools/show_builder/scene_parts.h"

#include <cmath>

#include "engine/animation/keyframe_controller.h"
#include "engine/effects/effect_model.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_node.h"
#include "engine/scene/image.h"
#include "engine/scene/material_state.h"
#include "engine/scene/texture.h"
#include "engine/scene/texture_state.h"
#include "engine/scene/zbuffer_state.h"
#include "runtime/file_handle.h"
#include "runtime/importable.h"

namespace scene_parts {

using zel::ColorRGB;
using zel::Vector3f;

StateNode* group(const char* name, zel::RenderState* state) {
  auto* node = new StateNode();
  node->SetName(name);
  node->Attach(state);
  return node;
}

zel::Quaternion turn(float degrees, const Vector3f& axis) {
  // Degrees become radians before the rotation is built: 90 gives about 1.5708.
  return zel::Quaternion::FromAxisAngle(degrees * 3.14159265f / 180.0f, axis);
}

zel::KeyframeController* keyed(zel::Spatial* spatial, float period, int32_t repeat) {
  auto* controller = new zel::KeyframeController();
  controller->SetObject(spatial);
  controller->SetMinTime(0.0f);
  controller->SetMaxTime(period);
  controller->SetRepeat(repeat);
  // The controller spans time 0 to period and is set on the spatial here, so the returned
  // controller is already bound to it.
  spatial->SetControllers(controller);
  return controller;
}

zel::KeyframeController* cycle(zel::Spatial* spatial, float period) {
  return keyed(spatial, period, zel::Controller::WRAP);
}

zel::MaterialState* material(const ColorRGB& diffuse, const Finish& finish) {
  auto* state = new zel::MaterialState();
  const float a = finish.ambient_share;
  state->Diffuse = diffuse;
  // Ambient is the diffuse colour scaled by ambient_share: diffuse (1, 0.5, 0) with share 0.2
  // gives ambient (0.2, 0.1, 0).
  state->Ambient = ColorRGB(diffuse.R * a, diffuse.G * a, diffuse.B * a);
  state->Specular = ColorRGB(finish.specular, finish.specular, finish.specular);
  state->Shininess = finish.shininess;
  return state;
}

zel::ZBufferState* depth_test(bool writes) {
  auto* state = new zel::ZBufferState();
  // The test is always on and only the depth write varies; LEQUAL also passes a surface at exactly
  // the stored depth.
  state->Enabled = 1;
  state->Writable = writes ? 1 : 0;
  state->Compare = zel::RenderState::LEQUAL;
  return state;
}

const char* picture_name(FileHandleC* picture, const char* fallback) {
  // Only a null picture takes the fallback; a non-null handle is dereferenced for its importable.
  return picture != nullptr ? picture->get_importable()->get_file_name() : fallback;
}

zel::TextureState* picture_texture(const char* picture, const char* texture_name, int32_t apply) {
  auto* image = new zel::Image();
  // The image carries only the picture's name, not its pixels.
  image->SetName(picture);
  auto* texture = new zel::Texture();
  texture->SetName(texture_name);
  texture->SetImage(image);
  texture->Apply = apply;
  texture->Filter = zel::Texture::FILTER_LINEAR;
  auto* state = new zel::TextureState();
  state->Textures[0] = texture;
  return state;
}

zel::CameraNode* camera_node() {
  auto* camera = new zel::Camera();
  camera->SetFOV(90.0f);
  camera->SetFrustum(1.0f, 40.0f, -0.5f, 0.5f, 0.5f, -0.5f);
  // The near and far planes, 1 and 40, are given again as the clip range so both agree.
  camera->SetClip(1.0f, 40.0f);
  auto* node = new zel::CameraNode();
  node->SetName("Cam");
  node->SetCamera(camera);
  return node;
}

zel::CameraNode* camera_at(float distance) {
  zel::CameraNode* node = camera_node();
  node->GetCamera()->SetTargetDistance(distance);
  node->SetLocalTranslate(Vector3f(0.0f, 0.0f, distance));
  return node;
}

zel::SmartVector3fDataContainer* box_corners(float hx, float hy, float hz) {
  const float h[3] = {hx, hy, hz};
  auto* vertices = new zel::SmartVector3fDataContainer(24);
  int32_t v = 0;
  // Faces come as -x, +x, -y, +y, -z, +z with four corners each, so face f starts at vertex 4f.
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      // u x w points along the face normal, so the corners run counter-clockwise outside.
      float n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, w[3] = {0, 0, 0};
      n[axis] = side;
      u[(axis + 1) % 3] = side;
      // On the +x face n = (1,0,0), u = (0,1,0) and w = (0,0,1), so corner (-1,-1) lands at (hx,
      // -hy, -hz); on the -x face u flips to (0,-1,0), keeping u x w equal to n.
      w[(axis + 2) % 3] = 1.0f;
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& c : corners) {
        float p[3];
        for (int a = 0; a < 3; ++a) p[a] = h[a] * (n[a] + c[0] * u[a] + c[1] * w[a]);
        vertices->Set(v++, Vector3f(p[0], p[1], p[2]));
      }
    }
  }
  return vertices;
}

zel::TriMesh* box(const char* name, float hx, float hy, float hz) {
  auto* vertices = box_corners(hx, hy, hz);
  auto* normals = new zel::SmartVector3fDataContainer(24);
  auto* indices = new zel::SmartIntDataContainer(36);
  int32_t v = 0, i = 0;
  // These loops repeat box_corners' face order, so normal k and vertex k lie on the same face.
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      float n[3] = {0, 0, 0};
      n[axis] = side;
      for (int c = 0; c < 4; ++c) normals->Set(v++, Vector3f(n[0], n[1], n[2]));
      // v has already passed the face's four corners, so v - 4 is its first; triangles (0,1,2) and
      // (0,2,3) per face give 12 triangles and 36 indices.
      for (int32_t k : {0, 1, 2, 0, 2, 3}) indices->Set(i++, v - 4 + k);
    }
  }
  auto* mesh = new zel::TriMesh(24, vertices, normals, nullptr, nullptr, 12, indices, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mesh->SetName(name);
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

zel::TriMesh* ball(const char* name, float radius, int32_t rings, int32_t sides) {
  constexpr float pi = 3.14159265f;
  // A seam column repeats the first one, so every band is a plain grid of quads.
  const int32_t columns = sides + 1;
  // With rings 2 and sides 4 there are 5 columns, 15 vertices, 48 indices and 16 triangles.
  const int32_t count = (rings + 1) * columns;
  auto* vertices = new zel::SmartVector3fDataContainer(count);
  auto* normals = new zel::SmartVector3fDataContainer(count);
  for (int32_t r = 0; r <= rings; ++r) {
    // polar runs from 0 at the first row to pi at the last, so those rows are the +y and -y poles,
    // each holding columns copies of one point.
    const float polar = pi * static_cast<float>(r) / static_cast<float>(rings);
    for (int32_t s = 0; s < columns; ++s) {
      const float around = 2.0f * pi * static_cast<float>(s) / static_cast<float>(sides);
      const Vector3f n(std::sin(polar) * std::cos(around), std::cos(polar),
                       -std::sin(polar) * std::sin(around));
      vertices->Set(r * columns + s, Vector3f(radius * n.X, radius * n.Y, radius * n.Z));
      normals->Set(r * columns + s, n);
    }
  }
  auto* indices = new zel::SmartIntDataContainer(6 * rings * sides);
  int32_t i = 0;
  for (int32_t r = 0; r < rings; ++r) {
    for (int32_t s = 0; s < sides; ++s) {
      // a above c; b and d one step around: counter-clockwise seen from outside.
      const int32_t a = r * columns + s, b = a + 1, c = a + columns, d = c + 1;
      for (int32_t k : {a, c, d, a, d, b}) indices->Set(i++, k);
    }
  }
  auto* mesh = new zel::TriMesh(count, vertices, normals, nullptr, nullptr, 2 * rings * sides,
                                indices, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
  mesh->SetName(name);
  mesh->AttachEffectState(new zel::EffectModel());
  return mesh;
}

}  // namespace scene_parts
